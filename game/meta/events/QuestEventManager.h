#pragma once
// The weekly quest: the local weekday picks the challenge (kills Monday to
// Wednesday, dodged bullets Thursday and Friday, headshots at the weekend), the
// player climbs a ladder of objectives, and each reached objective pays the next
// prize: money, or seconds of unlimited bullets or unlimited dodge time.
//
// The counters live in the profile and move only while the quest is active: the
// manager installs the profile's quest-active answer while it is enabled. The
// prizes' unlimited time is felt in play through the quest-event seam the gun,
// the dodge and the HUD ask.
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "core/behaviour/Singleton.h"
#include "core/util/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/View.h"
#include "game/gameplay/player/QuestEvent.h"
#include "game/persistence/QuestEventType.h"

enum class QuestMission { Kill = 0, Dodge = 1, Headshot = 2 };
TOLVAR_ENUM_NAMES(QuestMission, Kill, Dodge, Headshot)
enum class QuestPrize { None = 0, InfiniteBullet = 1, InfiniteDodge = 2, Money = 3 };
TOLVAR_ENUM_NAMES(QuestPrize, None, InfiniteBullet, InfiniteDodge, Money)

struct QuestEvent_ {
    QuestEventType EventType = QuestEventType::BulletFestival;
    QuestMission Objective = QuestMission::Kill;
    std::vector<std::string> PrizeList;
    std::vector<int> MissionObjectiveAmount;
};

class QuestEventManager : public Tolvar::Core::Singleton<QuestEventManager>, public IQuestEvent {
public:
    static constexpr const char* Prefix_Coin = "C";
    static constexpr const char* Prefix_UnlimitedBullet = "UB";
    static constexpr const char* Prefix_UnlimitedDodge = "UD";

    // --- the start screen's bar and the popups -----------------------------------------------------
    Engine::Ref<Engine::GameObject> View_QuestEvent;
    Engine::Ref<Engine::Image> SliderFill;
    Engine::Ref<Engine::Label> Text_QuestName, Text_NextPrize, Text_CurrentProgress, Text_QuestUnlocksAt;
    Engine::Ref<Engine::GameObject> LockBanner;
    Engine::Ref<Engine::View> View_Prize, View_Info;
    Engine::Ref<Engine::Label> Text_PrizeAmount, Text_InfoQuestName, Text_InfoObjective;
    /// The welcome, shown when a player reaches the quest's unlock level during a launch.
    Engine::Ref<Engine::View> View_Welcome;
    /// The HUD's timer of unlimited bullets and its text.
    Engine::Ref<Engine::GameObject> InfiniteBulletsUI;
    Engine::Ref<Engine::Label> InfiniteBulletsText;

    // --- state --------------------------------------------------------------------------------------------
    QuestEvent_ CurrentEvent;
    int CurrentPrizeNo = 0;
    QuestPrize CurrentPrizeType = QuestPrize::None;
    int CurrentPrizeAmount = 0;
    bool IsQuestEventOn = false, IsQuestActive = false, IsUnlimitedBulletActive_ = false,
         IsUnlimitedDodgeActive_ = false;

    // --- rules, without a scene --------------------------------------------------------------------------
    /// The quest of a weekday (Sunday = 0 .. Saturday = 6).
    static QuestEventType TypeOfWeekday(int weekday);
    /// Whole positive numbers of a comma-separated list; anything else is dropped with a warning.
    static std::vector<int> ParseObjectives(const std::string& text);
    /// Prize codes, trimmed; empty entries and negative money are dropped with a warning.
    static std::vector<std::string> ParsePrizes(const std::string& text);
    static QuestPrize PrizeTypeOf(const std::string& code);
    static int PrizeAmountOf(const std::string& code);
    /// The objective of prize `prizeNo` (the list wraps); 0 for an empty list.
    static int ObjectiveFor(int prizeNo, const std::vector<int>& objectives);
    /// "60 Sec", "2000"; empty for no prize.
    static std::string PrizeText(const std::string& code);
    /// "hh:mm:ss" of whole seconds.
    static std::string ClockText(double seconds);
    /// Seconds from `local` to the next start of a quest week part (Monday, Thursday or
    /// Saturday at the same time of day, a week ahead on that weekday itself).
    static double SecondsToNextQuest(const Engine::DateTime& local);

    bool IsUnlimitedDodgeActive() const override { return IsUnlimitedDodgeActive_; }
    bool IsUnlimitedBulletActive() const override { return IsUnlimitedBulletActive_; }

    void SetPrizes();
    void CheckForCountDowns();
    std::string GetPrizeString() const;
    /// The text of the last prize of the list (the grand prize); empty without prizes.
    std::string GetLastPrizeString() const;
    int GetCurrentObjectiveAmount(bool isPrev) const;
    void UpdateUITexts(bool withPrevData);
    void UpdateProgress();
    void GivePrize(const std::string& code);
    /// The info popup of today's quest; from the bar only when `quest_event_infopopup` allows it.
    void ShowCurrentQuest(bool fromWelcome);
    /// The info popup on the first scene of a launch that started a new quest period.
    void WelcomePopup();
    /// The info popup's join: the run starts.
    void InfoJoinClicked();
    void ClosePopups();

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    int StoredCounter() const;
    void SubtractFromCounter(int amount);
    void StartPeriodIfNew();
    void GameStateChanged();
    static std::string TypeName(QuestEventType t);

    Engine::RoutineHandle bulletCountdown_, dodgeCountdown_;
    bool firstFrame_ = true, subscribed_ = false, prizesBroken_ = false, activatedInThisScene_ = false;
    int weekdaySeen_ = -1;
    double nextWeekdayCheck_ = 0;
};

/// The quest's welcome popup: today's quest, the grand prize, the time to the next
/// quest, and a join that gives 30 seconds of unlimited bullets (and, when the remote
/// says so, starts the level at once).
class PopUpQuestWelcomeUI : public GameBehaviour {
public:
    static constexpr float kWelcomeGiftSeconds = 30.0f;

    Engine::Ref<Engine::View> Popup;
    Engine::Ref<Engine::Label> Text_CurrentQuest, Text_Welcome, Text_GrandPrize, Text_Countdown;

    void ButtonClicked();
    void StartTimer();
    void UpdateTimerText(double remaining);

    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    Engine::RoutineHandle countdown_;
};
