/*
 * Keeps one injected touch consistent: each press is paired with a release, and moves or releases
 * without a press are ignored.
 */
#include "app/autoplay/BotFinger.h"

#include <algorithm>

#include "engine/input/Touch.h"

namespace Evade {

void BotFinger::Down(glm::vec2 screen) {
    if (down_) Up();
    position_ = Clamp(screen);
    Engine::Touch::Get().InjectDown(kIndex, position_);
    down_ = true;
}

void BotFinger::MoveTo(glm::vec2 screen) {
    if (!down_) return;
    position_ = Clamp(screen);
    Engine::Touch::Get().InjectMove(kIndex, position_);
}

void BotFinger::Up() {
    if (!down_) return;
    Engine::Touch::Get().InjectUp(kIndex, position_);
    down_ = false;
}

glm::vec2 BotFinger::Clamp(glm::vec2 p) {
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    // The last pixel is one less than the size: at width 1080, x stops at 1079.
    return {std::clamp(p.x, 0.0f, w - 1.0f), std::clamp(p.y, 0.0f, h - 1.0f)};
}

} // namespace Evade
