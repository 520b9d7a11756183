/*
 * Queues notifications as closures until permission is granted, then hands them to the installed
 * platform, and reports push consent and taps as analytics events. CreateLocalNotification only
 * adds to the queue, even after an earlier grant; RequestNotification is what empties it, so it
 * has to be called after new notifications are created. The queue and the authorization flag are
 * static and shared by the whole program.
 */
#include "game/services/NativeManager.h"

#include <cmath>

#include "core/util/Log.h"
#include "engine/platform/Settings.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(NativeManager, "NativeManager")
EVADE_REGISTER_COMPONENT(PushManager, "PushManager")

namespace {

double Now() { return Engine::WallClock().UnixSeconds(); }

} // namespace

// --- NativeManager ------------------------------------------------------------------------

double NativeManager::SecondsUntil(double fireUnix, double nowUnix) {
    // 2.5 gives 2 and 3.5 gives 4; 0.5 gives 0, which the date overload treats as already past.
    return std::nearbyint(fireUnix - nowUnix);   // the default rounding mode: halves to even
}

void NativeManager::Schedule(const ScheduledNotification& notification, const Completion& onComplete) {
    std::string result;
    const std::string error = NotificationPlatform::Get().Schedule(notification, result);
    // A refused notification is logged and not queued again, and its completion is not called.
    if (!error.empty()) {
        Log::Error(Log::Of<NativeManager>(), error);
        return;
    }
    if (onComplete) onComplete();
    Log::Info(Log::Of<NativeManager>(), "Notification successfully setup!" + result);
}

void NativeManager::CreateLocalNotification(const std::string& title, const std::string& body, double seconds,
                                            int requestId, Completion onComplete) {
    // Captured by value, since the caller's strings may be gone when the queue runs. The delay
    // counts from that run: 60 seconds, granted 30 seconds after creation, fires 90 seconds after
    // creation.
    wakeUpNotification.push_back([=] {
        // Written as a negation so that a NaN delay is turned away along with zero and negative
        // ones.
        if (!(seconds > 0)) {
            Log::Info(Log::Of<NativeManager>(), "Notification " + std::to_string(requestId) +
                                                    " not scheduled: its delay is not in the future");
            return;
        }
        Schedule({requestId, title, body, std::round(Now() + seconds), "none"}, onComplete);
    });
}

void NativeManager::CreateLocalNotification(const std::string& title, const std::string& body,
                                            const Engine::DateTime& localDate, int requestId, Completion onComplete) {
    wakeUpNotification.push_back([=] {
        const double now = Now();
        // Turns local time into UTC by taking off the zone's offset: 09:00 at +7200 seconds
        // becomes 07:00 UTC.
        const double fire = Engine::FromDateTime(localDate) - Engine::WallClock().LocalOffsetSeconds();
        const double seconds = SecondsUntil(fire, now);
        if (seconds <= 0) {
            Log::Info(Log::Of<NativeManager>(), "Notification " + std::to_string(requestId) +
                                                    " not scheduled: its date has passed");
            return;
        }
        // With now at 100.4 and the date at 160, the 59.6 seconds left round to 60, and 100 + 60
        // fires at 160 again.
        Schedule({requestId, title, body, std::round(now) + seconds, "none"}, onComplete);
    });
}

// LastOpened is called before the queue runs, so the platform can look up the tapped notification
// before scheduling drops it as delivered.
void NativeManager::RequestNotification() {
    const INotificationPlatform::Answer answer = NotificationPlatform::Get().RequestAuthorization();
    (void)NotificationPlatform::Get().LastOpened();
    if (!answer.granted) {
        Log::Info(Log::Of<NativeManager>(), "User declined: " + answer.error);
        isAuthorized = false;
        return;
    }
    Log::Info(Log::Of<NativeManager>(), "Authorization granted");
    if (!wakeUpNotification.empty()) {
        Log::Info(Log::Of<NativeManager>(), "Notifs invoked");
        // Taken out first: scheduled once, never again by a later grant.
        std::vector<std::function<void()>> held;
        // The swap also lets a completion create a notification while the loop runs: it joins the
        // emptied queue, not the vector being walked.
        held.swap(wakeUpNotification);
        for (const auto& action : held) action();
    }
    isAuthorized = true;
    if (!UserPrefs::GetIfNotifAccepted()) UserPrefs::NotifAccepted();
}

void NativeManager::RemovePendingNotifications() {
    // Without this, a later grant would schedule what was just cancelled.
    wakeUpNotification.clear();
    NotificationPlatform::Get().RemoveAllPending();
}

void NativeManager::RemovePendingNotification(int requestId) { NotificationPlatform::Get().RemovePending(requestId); }

void NativeManager::RateApp() { NotificationPlatform::Get().RequestReview(); }

// --- PushManager ----------------------------------------------------------------------------

void PushManager::Awake() {
    // A second instance destroys its object and leaves registered_ false, which keeps its Start
    // from sending events and its OnDestroy from clearing the first one's reference.
    if (instance) {
        Engine::Destroy(gameObject());
        return;
    }
    instance = this;
    registered_ = true;
    Engine::DontDestroyOnLoad(gameObject());
}

void PushManager::OnDestroy() {
    if (registered_ && instance == this) instance.Reset();
}

void PushManager::Start() {
    if (!registered_) return;
    if (std::optional<ScheduledNotification> opened = NotificationPlatform::Get().LastOpened())
        OnNotificationOpened(*opened);
    bool changed = false;
    const INotificationPlatform::Answer answer = NotificationPlatform::Get().RequestPushPermission(changed);
    Quillon::Event(answer.granted ? "push_notification_accepted" : "push_notification_rejected",
                   UserPrefs::GetLevelNo());
    if (changed) OnPermissionChanged(answer.granted);
    const std::string userId = NotificationPlatform::Get().PushUserId();
    // A platform without a push service returns an empty id, and no event is sent for it.
    if (!userId.empty()) Quillon::Event("onesig_" + userId, UserPrefs::GetLevelNo());
}

void PushManager::OnPermissionChanged(bool granted) {
    Engine::Settings& settings = Engine::Settings::Get();
    if (settings.GetInt(NOTIFICATION_EVENT_SENT, 0) != 0) return;
    Quillon::Event(granted ? "push_notification_accepted" : "push_notification_rejected", UserPrefs::GetLevelNo());
    settings.SetInt(NOTIFICATION_EVENT_SENT, 1);
    // Saved at once, so the mark that stops a second report is not left waiting for a later save.
    settings.Save();
}

void PushManager::OnNotificationOpened(const ScheduledNotification& notification) {
    Log::Info(Log::Of<PushManager>(), "Notification opened event from callback osm");
    Quillon::Event("push_notification_tapped", UserPrefs::GetLevelNo(),
                   Params::New().Set("header", notification.title).Set("subtitle", "").Set("text", notification.body));
}
