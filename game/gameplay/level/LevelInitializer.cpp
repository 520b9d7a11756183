/*
 * Counts presses in two separate counters, chosen by whether the debug panel is open, and toggles
 * the panel when the matching counter reaches its limit.
 */
#include "game/gameplay/level/LevelInitializer.h"

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/services/DebugPanel.h"

EVADE_REGISTER_COMPONENT(LevelInitializer, "LevelInitializer")

void LevelInitializer::Start() {
    i = 0;
    k = 0;
}

void LevelInitializer::OnMouseDown() {
    Tolvar::Core::Log::Info(this, "Mouse down on initializer");
    if (!DebugPanel::IsInstalled()) return;   // no debug panel in this build
    IDebugPanel& panel = DebugPanel::Get();
    if (!panel.IsOpen()) {
        if (++i >= kPressesToOpen) {
            panel.SetOpen(true);
            i = 0;
        }
    } else if (++k >= kPressesToClose) {
        // The press that opened the panel is not counted here.
        panel.SetOpen(false);
        k = 0;
    }
}
