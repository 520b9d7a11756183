#pragma once
// The two interface pieces the enemies drive that are not built yet: the floating
// texts ("HEADSHOT" rising from the head hit) and the freeze widget over a frozen
// enemy (its countdown starts again when the enemy is hit). NoFloatingTexts and
// NoFreezeWidgets stand in and show nothing; the HUD widgets' issue installs the
// text updater, the freeze issue the widgets' handler.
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

class NoFloatingTexts final : public IFloatingTexts {
public:
    void CreateTextOnScreen(const std::string&, const glm::vec3&) override {}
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

using FloatingTexts = Installed<IFloatingTexts, NoFloatingTexts>;
using FreezeWidgets = Installed<IFreezeWidgets, NoFreezeWidgets>;
