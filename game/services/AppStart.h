#pragma once
// The game's start-up, a behaviour of the game scene. Created once per launch
// (the game scene is loaded again for every level; a later copy removes
// itself): it migrates old profile entries and listens for the remote
// configuration's loaded notification. When that arrives it copies the cached
// remote settings into the profile, as the settings table says, recomputes the
// weekly quest event and the dated Matrix window, schedules the local
// notifications and clears the power-ups left from the last run -- all of it
// one batch of profile writes, saved (durably) once.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/platform/Clock.h"

class AppStart : public Engine::Behaviour {
public:
    /// Whether local notifications are on (remote local_notifications above 0).
    bool local_notification = false;

    // Ids of the notifications start-up schedules.
    static constexpr int DayOneId = 1;
    static constexpr int MatrixId = 2;
    static constexpr int FirstDailyId = 5;
    static constexpr int FirstQuestId = 30;   // 30, 31 and 32
    /// Passes of the daily reminders (days ahead, at interval days apart).
    static constexpr int DailyPasses = 15;

    void Awake() override;
    void OnDestroy() override;

    /// The profile migrations (every launch).
    void VersionCheck();
    /// The remote values are ready: every start-up step, in order.
    void OnRemoteConfigLoaded();
    /// Resets the quest state when today's event was last activated more than 3 days ago.
    void UpdateQuestProperties();
    void PrepareQuestNotifications(const std::string& titles, const std::string& bodies);
    void PrepareLocalNotifications(const std::string& hours, int interval, const std::string& titles,
                                   const std::string& bodies);
    /// False (with a warning, the event off for this launch) when a day name is not one of the seven.
    bool PrepareMatrixMode(const std::string& startDay, const std::string& endDay, const std::string& eventName);
    void MatrixModeNotification(const Engine::DateTime& utcDate, const std::string& eventName);
    void DayOneNotif();

    /// The id of the n-th daily reminder (from 0): 5 and up, stepping over the quest ids.
    static int DailyId(int n);

private:
    void StoreSettings();
    void ClearPowerUps();

    static inline Engine::Ref<AppStart> instance;
    bool registered_ = false;
    int listener_ = 0;
};
