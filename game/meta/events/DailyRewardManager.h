#pragma once
// The daily login track: seven days of rewards (a hat, a skin, a weapon or money,
// as the remote track says), one claim per calendar day. The track moves on a claim
// and on nothing else, so days away neither reset it nor skip a reward. The popup
// opens by itself once a day while a claim is waiting; after the claim it shows the
// time to the next local midnight.
//
// The rules are the manager's own (a host page asks IsClaimable, ClaimDailyReward,
// CountdownText), so the popup here or a store page can show the same track.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/View.h"
#include "game/meta/store/DailyLoginSlot.h"

/// One day of the track on the popup. Its icon's children are named "Hat", "Skin",
/// "Gun" and "Coin"; its child number 1 is the claimed mark.
class DailyRewardButtonUI : public GameBehaviour {
public:
    std::string reward;
    std::string rewardName;
    Engine::Ref<Engine::GameObject> icon;
    bool isClaimed = false;

    void Start() override;
    void SetDayAsClaimed();
    /// Shows the icon child named after the day's kind (none for an unknown kind).
    void ShowKind(const std::string& kind);
};

/// Also fills the store's daily login page: opening that page shows the same track.
class DailyRewardManager : public Tolvar::Core::Singleton<DailyRewardManager>, public IDailyLoginSlot {
public:
    // --- the popup's parts -----------------------------------------------------------------
    std::vector<Engine::Ref<DailyRewardButtonUI>> dayButtonList;
    Engine::Ref<Engine::View> dailyLogin_UI;
    Engine::Ref<Engine::GameObject> dailyLoginDays_UI, dailyLoginReward_UI;
    Engine::Ref<Engine::GameObject> claimButton, countdownButton;
    Engine::Ref<Engine::Label> countDownText;
    /// The reward page's icons, one per kind, and its money amount.
    Engine::Ref<Engine::GameObject> rewardHatIcon, rewardSkinIcon, rewardGunIcon, rewardCoinIcon;
    Engine::Ref<Engine::Label> rewardUI_Name, moneyText;
    /// The start screen's button and its attention mark.
    Engine::Ref<Engine::GameObject> menuButton, ExclamationImage;

    std::vector<std::string> dailyRewardList, dailyRewardCoinList;

    // --- rules, without a scene ---------------------------------------------------------------------
    /// A claim waits when today's local date is later than the last claim's date. A
    /// clock set back before the last claim waits for the day after that claim.
    static bool IsClaimable(const Engine::DateTime& todayMidnight, const std::optional<Engine::DateTime>& lastClaim);
    /// Seconds until a claim opens: the local midnight that ends the last claim's day
    /// (the calendar's, so a summer-time day counts its own length), never below 0 and
    /// at most a day unless the clock was set back before the claim.
    using LocalToUnix = std::function<std::optional<double>(const Engine::DateTime&)>;
    static double SecondsToNextClaim(double nowUnix, const std::optional<Engine::DateTime>& lastClaim,
                                     const LocalToUnix& localToUnix);
    /// "hh:mm:ss" of whole seconds.
    static std::string CountdownText(double seconds);
    /// The track's entry for reward order k (a short track wraps).
    static std::string RewardAt(const std::vector<std::string>& list, int k);

    // --- what the popup and a host page ask ---------------------------------------------------------------
    bool IsClaimable() const;
    std::string CountdownText() const;
    /// Grants today's reward and moves the track on; false (nothing changes) when no claim waits.
    bool ClaimDailyReward();

    void Show_DailyLoginPopUp();
    void Close_DailyLoginPopUp();
    void OpenRewardPopUp();
    void SetRewardAsNonclaimable();
    void SetRewardAsClaimable();

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

    // --- the store's daily login page ------------------------------------------------------
    void Opened(Engine::GameObject* page) override;
    void Closed(Engine::GameObject* page) override;

private:
    void Grant(const std::string& kind);
    static std::optional<Engine::DateTime> LastClaim();
    bool claimable_ = false;
};
