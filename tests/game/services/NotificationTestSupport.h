#pragma once
// A device's notification service that records what the game asks of it and
// answers the permission request as the test says.
#include <string>
#include <vector>

#include "game/services/NativeManager.h"

class RecordingNotifications : public INotificationPlatform {
public:
    bool grant = true;
    std::string refusal = "The operation couldn't be completed (denied)";
    std::string scheduleError;   ///< non-empty: every schedule fails with it
    std::vector<ScheduledNotification> scheduled;
    int requests = 0, removals = 0, reviews = 0;
    std::optional<ScheduledNotification> opened;

    Answer RequestAuthorization() override {
        ++requests;
        return {grant, grant ? "" : refusal};
    }
    std::string Schedule(const ScheduledNotification& n, std::string& result) override {
        if (!scheduleError.empty()) return scheduleError;
        scheduled.push_back(n);
        result = " ok";
        return "";
    }
    void RemoveAllPending() override { ++removals; }
    void RemovePending(int) override {}
    void RequestReview() override { ++reviews; }
    std::optional<ScheduledNotification> LastOpened() override { return opened; }
    Answer RequestPushPermission(bool& changed) override {
        changed = true;
        return {grant, grant ? "" : refusal};
    }
    std::string PushUserId() override { return "abc"; }

    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& n : scheduled) ids.push_back(n.id);
        return ids;
    }
};
