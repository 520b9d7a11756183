#pragma once
// The store's daily login page is a slot: the daily rewards (built with the live
// events) fill it when they exist. The store asks through this interface when the
// page opens and closes; without daily rewards the page stays empty.
#include "game/Seams.h"

namespace Engine {
class GameObject;
}

class IDailyLoginSlot {
public:
    virtual ~IDailyLoginSlot() = default;
    /// The page `page` has opened: show the daily rewards in it.
    virtual void Opened(Engine::GameObject* page) = 0;
    /// The page is closing.
    virtual void Closed(Engine::GameObject* page) = 0;
};

/// No daily rewards in this build: the page shows nothing.
class NoDailyLoginSlot final : public IDailyLoginSlot {
public:
    void Opened(Engine::GameObject*) override {}
    void Closed(Engine::GameObject*) override {}
};

using DailyLoginSlot = Installed<IDailyLoginSlot, NoDailyLoginSlot>;
