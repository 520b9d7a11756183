#pragma once
// The quest event's prizes as the player and the HUD read them: unlimited dodge time
// and unlimited bullets while they last. The quest event is not built yet:
// NoQuestEvent stands in (no prize is ever on), and the quest event's issue installs
// its manager.
#include "game/Seams.h"

class IQuestEvent {
public:
    virtual ~IQuestEvent() = default;
    virtual bool IsUnlimitedDodgeActive() const = 0;
    virtual bool IsUnlimitedBulletActive() const = 0;
};

class NoQuestEvent final : public IQuestEvent {
public:
    bool IsUnlimitedDodgeActive() const override { return false; }
    bool IsUnlimitedBulletActive() const override { return false; }
};

using QuestEvent = Installed<IQuestEvent, NoQuestEvent>;
