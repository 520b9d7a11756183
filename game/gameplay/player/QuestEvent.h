#pragma once
// The quest event's prizes as the player and the HUD read them: unlimited dodge time
// and unlimited bullets while they last. The quest's manager installs itself while
// it is enabled; a scene without it gets NoQuestEvent, with no prize ever on.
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
