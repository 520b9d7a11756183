#pragma once
// The desktop's notification service. What a phone would keep in its
// notification centre is kept in notifications.json in the data folder, where
// a person can read it (`evade notifications` lists it in fire order):
//
//   {"permission": "granted", "pushUserId": "...", "notifications": [
//     {"id": 2, "title": "...", "body": "...", "fire": "2027-01-02T00:00:00Z",
//      "fireUnix": 1798848000, "repeat": "none"}, ...]}
//
// The file is written whole (atomically) on every change. Notifications whose
// time has passed are taken as delivered and dropped at the next change. The
// player is asked for permission once; the answer is kept in the file. A run
// may answer for itself (--notifications grant|deny) without changing it.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/services/NativeManager.h"

struct LocalNotificationOptions {
    std::optional<bool> permission;   ///< this run's answer; none: the kept one, else granted
    std::optional<int> openedFrom;    ///< the id of the notification the game was opened from
};

class LocalNotificationCenter : public INotificationPlatform {
public:
    static constexpr const char* FileName = "notifications.json";

    explicit LocalNotificationCenter(LocalNotificationOptions options = {});

    Answer RequestAuthorization() override;
    std::string Schedule(const ScheduledNotification& notification, std::string& result) override;
    void RemoveAllPending() override;
    void RemovePending(int id) override;
    void RequestReview() override;
    std::optional<ScheduledNotification> LastOpened() override;
    Answer RequestPushPermission(bool& changed) override;
    std::string PushUserId() override;

    const std::vector<ScheduledNotification>& Pending() const { return pending_; }

    /// The pending notifications of the data folder's file, in fire order; an unreadable
    /// file gives nothing and `error` says why.
    static std::vector<ScheduledNotification> ReadFile(std::string* error);
    /// One line per notification: fire time (in the wall clock's zone), id, title, body.
    static void List(const std::vector<ScheduledNotification>& notifications, std::ostream& out);

private:
    void Load();
    bool Write();
    void DropDelivered();

    LocalNotificationOptions options_;
    std::vector<ScheduledNotification> pending_;
    std::optional<bool> kept_;   ///< the permission the player gave, once asked
    std::string userId_;
    std::optional<ScheduledNotification> opened_;
    bool openedLooked_ = false;
};
