#pragma once
// The two interface pieces the enemies drive: the floating texts ("HEADSHOT"
// rising from the head hit), which the screens' text updater answers from the
// scene (InScene<IFloatingTexts>), and the freeze countdown over an enemy while the
// player shoots, a component of the widget copy the screens made for that enemy.
#include <string>

#include <glm/glm.hpp>

#include "game/Seams.h"

namespace Engine {
class GameObject;
}

class IFloatingTexts {
public:
    virtual ~IFloatingTexts() = default;
    /// Shows `text` on the screen over a world point, rising and fading.
    virtual void CreateTextOnScreen(const std::string& text, const glm::vec3& worldPosition) = 0;
};

class IFreezeCountdown {
public:
    virtual ~IFreezeCountdown() = default;
    /// Starts the countdown again from the game flow's full interval.
    virtual void ResetTimer() = 0;
};
