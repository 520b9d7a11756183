#pragma once
// The testers' panel drawn with the immediate-mode interface, over the game, while it
// is open (the game holds its state and does what its buttons say: game/ui/LevelSetter).
// Built only into the windowed program.
namespace Evade {

/// Draws the panel in every interface frame from now on, whenever one is open.
void InstallDebugPanelView();

} // namespace Evade
