#pragma once
// The screens' common base: showing and hiding views (now or after a delay) and
// starting the game scene afresh.
#include "core/behaviour/GameBehaviour.h"
#include "engine/ui/View.h"

class BaseUIManager : public GameBehaviour {
public:
    static constexpr const char* kGameScene = "Game";

    /// With a delay of 0 shows (isOn) or hides the view at once, animated unless
    /// isInstant; otherwise the same after `delay` seconds of game time. A missing
    /// view is skipped.
    void ToggleView(Engine::View* view, bool isOn, bool isInstant = false, float delay = 0.0f);
    /// Drops every pending timed call, then asks for a fresh load of the game
    /// scene. The load itself happens at the end of the frame, so a caller in the
    /// middle of a callback (an ad's result, a button) finishes on the old scene.
    void RestartGame();

protected:
    BaseUIManager() = default;
};
