#include "game/gameplay/level/LevelInitializer.h"

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameFlowLinks.h"

EVADE_REGISTER_COMPONENT(LevelInitializer, "LevelInitializer")

void LevelInitializer::Start() {
    i = 0;
    k = 0;
}

void LevelInitializer::OnMouseDown() {
    Tolvar::Core::Log::Info(this, "Mouse down on initializer");
    const auto& links = GameFlowLinks::Get();
    const std::optional<bool> open = links.debugPanelOpen ? links.debugPanelOpen() : std::nullopt;
    if (!open || !links.setDebugPanelOpen) return;   // no debug panel in this build
    if (!*open) {
        if (++i >= kPressesToOpen) {
            links.setDebugPanelOpen(true);
            i = 0;
        }
    } else if (++k >= kPressesToClose) {
        links.setDebugPanelOpen(false);
        k = 0;
    }
}
