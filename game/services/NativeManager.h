#pragma once
// Local notifications, the review request and push consent.
//
// INotificationPlatform is the device's notification service. The game runs on
// the one installed for the run (the desktop's keeps notifications.json in the
// data folder, LocalNotifications.h); without one, nothing can be scheduled.
//
// NativeManager holds back every notification created before the player has
// granted permission and schedules them, in creation order, when a permission
// request succeeds; the queue is then empty, so a second grant does not
// schedule them twice. A fire date already past is not scheduled.
//
// PushManager reports the player's push consent and taps on notifications to
// analytics. It lives across scene loads; one per launch.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/Behaviour.h"
#include "engine/platform/Clock.h"
#include "game/Seams.h"

/// One notification as the device keeps it.
struct ScheduledNotification {
    int id = 0;
    std::string title;
    std::string body;
    double fireUnix = 0;            ///< when it fires, Unix seconds (UTC)
    std::string repeat = "none";    ///< the game's notifications do not repeat
};

class INotificationPlatform {
public:
    virtual ~INotificationPlatform() = default;
    struct Answer {
        bool granted = false;
        std::string error;   ///< why not, when refused
    };
    /// Asks for permission to notify (the device asks the player once and remembers).
    virtual Answer RequestAuthorization() = 0;
    /// Schedules `seconds` from now, replacing a pending one with the same id. Empty on
    /// success with `result` describing it, else the error's message.
    virtual std::string Schedule(const ScheduledNotification& notification, std::string& result) = 0;
    virtual void RemoveAllPending() = 0;
    virtual void RemovePending(int id) = 0;
    virtual void RequestReview() = 0;
    /// The notification the game was opened from this launch, if any.
    virtual std::optional<ScheduledNotification> LastOpened() = 0;
    /// Asks for push permission; the answer, and whether it changed what the device had.
    virtual Answer RequestPushPermission(bool& changed) = 0;
    /// The push service's id of this installation.
    virtual std::string PushUserId() = 0;
};

/// A device without a notification service: everything is refused.
class NoNotificationPlatform : public INotificationPlatform {
public:
    Answer RequestAuthorization() override { return {false, "this device has no notification service"}; }
    std::string Schedule(const ScheduledNotification&, std::string&) override {
        return "this device has no notification service";
    }
    void RemoveAllPending() override {}
    void RemovePending(int) override {}
    void RequestReview() override {}
    std::optional<ScheduledNotification> LastOpened() override { return std::nullopt; }
    Answer RequestPushPermission(bool& changed) override {
        changed = false;
        return RequestAuthorization();
    }
    std::string PushUserId() override { return ""; }
};

using NotificationPlatform = Installed<INotificationPlatform, NoNotificationPlatform>;

class NativeManager : public Tolvar::Core::Singleton<NativeManager> {
public:
    using Completion = std::function<void()>;

    /// Holds back a notification `seconds` after the moment it is scheduled.
    static void CreateLocalNotification(const std::string& title, const std::string& body, double seconds,
                                        int requestId, Completion onComplete = {});
    /// Holds back a notification at a local date and time.
    static void CreateLocalNotification(const std::string& title, const std::string& body,
                                        const Engine::DateTime& localDate, int requestId, Completion onComplete = {});
    /// Asks for permission; on a grant the held-back notifications are scheduled.
    static void RequestNotification();
    /// Removes every pending notification, and drops the held-back ones.
    static void RemovePendingNotifications();
    static void RemovePendingNotification(int requestId);
    static void RateApp();

    static bool IsAuthorized() { return isAuthorized; }
    static size_t HeldBack() { return wakeUpNotification.size(); }
    /// (date - now) in whole seconds, halves to the even neighbour.
    static double SecondsUntil(double fireUnix, double nowUnix);

private:
    static void Schedule(const ScheduledNotification& notification, const Completion& onComplete);

    static inline std::vector<std::function<void()>> wakeUpNotification;
    static inline bool isAuthorized = false;
};

class PushManager : public Engine::Behaviour {
public:
    /// The engine settings key that marks the consent event as sent (once per installation).
    static constexpr const char* NOTIFICATION_EVENT_SENT = "notification_event_sent";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// The device's permission changed: the first change of the installation is reported.
    static void OnPermissionChanged(bool granted);
    /// A notification the player opened the game from.
    static void OnNotificationOpened(const ScheduledNotification& notification);

private:
    static inline Engine::Ref<PushManager> instance;
    bool registered_ = false;
};
