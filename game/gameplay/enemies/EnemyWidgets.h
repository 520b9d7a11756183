#pragma once
// The two interface pieces the enemies drive: the floating texts ("HEADSHOT"
// rising from the head hit), which the screens' text updater answers from the
// scene (InScene<IFloatingTexts>), and the freeze widget over a frozen enemy (its
// countdown starts again when the enemy is hit), not built yet: NoFreezeWidgets
// stands in and shows nothing until the freeze issue installs the widgets' handler.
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

class IFreezeWidgets {
public:
    virtual ~IFreezeWidgets() = default;
    /// Starts the countdown of this freeze widget (a copy the screens made) again.
    virtual void ResetTimer(Engine::GameObject* widget) = 0;
};

class NoFreezeWidgets final : public IFreezeWidgets {
public:
    void ResetTimer(Engine::GameObject*) override {}
};

using FreezeWidgets = Installed<IFreezeWidgets, NoFreezeWidgets>;
