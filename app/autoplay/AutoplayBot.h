#pragma once
// The autoplay bot: plays the game through the same path as a person, one
// finger on the screen and nothing else. It reads the world to decide
// (Perception.h), plans its dodges and shots (DodgePlanner.h, AimPlanner.h)
// and acts only by injecting touches (BotFinger.h), so everything it does a
// player could do. This is the part that says when it acts: the game's state
// and the player's phase pick the step, and the step touches the screen.
//
// Policies:
//   skilled  taps to start; in dodge mode drags the control points into the
//            poses the dodge planner proposes until every path is green; when
//            shooting drags the aim marker onto each enemy's head, keeping off
//            hostages, and holds to fire; presses the claim and next-level
//            buttons at the end; on the start screen after a win, buys the
//            cheapest upgrade it can pay for (or, with the videos watched, a
//            free one when no upgrade can be paid).
//   idle     taps to start, then never touches the screen again.
//   random   random taps and drags anywhere, for soak runs.
//
// The bot runs at the end of every frame (a system), so its touches reach the
// game in the next frame's input phase, as a finger's would.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "app/autoplay/BodyDrags.h"
#include "app/autoplay/BotFinger.h"
#include "app/autoplay/DodgePlanner.h"
#include "core/util/EnumNames.h"
#include "game/GameStates.h"

class GameManager;
class PlayerController;

namespace Evade {

enum class AutoplayPolicy { skilled = 0, idle = 1, random = 2 };
TOLVAR_ENUM_NAMES(AutoplayPolicy, skilled, idle, random)

/// The policy by its name; none for an unknown one.
std::optional<AutoplayPolicy> AutoplayPolicyFromName(std::string_view name);

/// What the bot reads of the screens, replaceable for scenes laid out another way.
struct AutoplayScreens {
    /// The crosshair's screen position while shooting (empty: none shown).
    std::function<std::optional<glm::vec2>()> crosshair;
    AutoplayScreens();
};

/// How the bot ranks the end screens' buttons (0: not one to press; lower goes
/// first). `claimStale`: the multiplied claim was pressed a while ago and has not paid.
int EndButtonRank(const std::string& name, bool success, bool claimStale);
/// How the bot ranks the start screen's buttons before it taps to start (0: not one
/// to press; lower goes first). `matrixOpen`: the Matrix event is open with a challenge left.
int StartScreenRank(const std::string& name, bool matrixOpen);

/// An ad break covers the screen (every finger goes to it, and time spent
/// watching it is no time spent waiting on the screens).
bool AdOnScreen();

/// The multiplier a claim's caption shows ("CLAIM x5" gives 5); none without one.
std::optional<int> CaptionMultiplier(std::string_view caption);

/// When to stop a moving multiplier: at the best value seen once a whole cycle
/// has gone by, or at whatever shows when it has been watched long enough.
struct MultiplierWatch {
    static constexpr double kCycle = 3.5, kPatience = 9.0;   ///< real seconds
    std::optional<double> since;
    int best = 0;
    /// Sees `shown` at `now`; true when it is the moment to press.
    bool Press(int shown, double now);
};

class AutoplayBot {
public:
    AutoplayBot(AutoplayPolicy policy, uint64_t seed);

    AutoplayPolicy Policy() const { return policy_; }
    AutoplayScreens& Screens() { return screens_; }

    /// Whether a hard dodge is a reason to tap the tornado offer (its video is watched).
    void TakeTornadoOffers(bool take) { takesTornado_ = take; }
    /// Whether the free upgrade's video is a reason to tap it (its video is watched).
    void TakeRewardedUpgrades(bool take) { takesRewardedUpgrades_ = take; }
    /// The level before was won: on the start screen, buy the cheapest upgrade that can be paid first.
    void ShopBeforeStart(bool shop) {
        shopPending_ = shop && policy_ == AutoplayPolicy::skilled;
        shopFrames_ = 0;
        shopAfterTap_ = 0;
    }
    /// On the start screen, press the button of this name and stay there (a page to look at).
    void OpenBeforeStart(std::string buttonName) {
        openOnStart_ = std::move(buttonName);
        closing_ = false;
        openFrames_ = 0;
    }
    /// What was opened has been seen: press its Back, then start the level.
    void CloseOpened() {
        if (openOnStart_.empty() || closing_) return;
        openOnStart_ = "Back";
        opened_ = false;
        closing_ = true;
    }
    /// Bullets on their way at once from which a dodge counts as hard.
    static constexpr size_t kHardDodgeBullets = 4;

    /// A fresh scene: start over for a new level.
    void NewLevel();
    /// Once per frame, after the frame: look, decide, and touch for the next frame.
    void Step();

private:
    void PlayStep(const GameManager& gm);
    /// A new phase of the player: what was held is let go, and the points tried start afresh.
    void EnterPhase(PlayerState phase);
    void StartTap(const GameManager& gm);
    /// The shopping on the start screen; true while it has the finger.
    bool ShopStep();
    void OpenStep();
    /// The start screen's offers (the Matrix event); whether this frame's touch went to them.
    bool StartScreenStep(const GameManager& gm);
    void Tap(glm::vec2 at);
    void DodgeStep(const PlayerController& player);
    void ShootStep();
    void EndScreens(bool success);
    void RandomStep();
    void ResetDodge();
    bool TornadoStep();
    void HoldOnAim();
    static constexpr double kPressNotTakenSeconds = 1.5;   ///< real seconds on aim without a shot

    AutoplayPolicy policy_;
    std::mt19937_64 random_;
    bool trace_ = false;   ///< EVADE_AUTOPLAY_TRACE set: every decision in the log
    AutoplayScreens screens_;
    BotFinger finger_;
    BodyDrags drags_{finger_};
    DodgePlanner planner_;
    bool tapped_ = false;
    bool takesTornado_ = false;
    bool takesRewardedUpgrades_ = false;
    bool shopPending_ = false;
    std::string openOnStart_;
    bool opened_ = false, closing_ = false;   ///< a button to press on the start screen instead of starting
    int openFrames_ = 0;                      ///< frames spent looking for that button
    int shopFrames_ = 0;      ///< frames spent looking for the upgrade buttons
    int shopAfterTap_ = 0;    ///< frames left to let a purchase (or its video) finish
    /// The tornado button was pressed in this dodge (the finger lets go the frame after).
    bool tornadoPressed_ = false, tornadoReleased_ = false;
    /// A press the game did not take as a shot (it came down over the video on the
    /// screen): real seconds since the marker reached its aim with no shot fired.
    std::optional<double> onAimSince_;
    std::optional<int> ammoOnAim_;
    uint64_t framesSinceStart_ = 0;
    double dodgeStart_ = 0.0, dodgeSeconds_ = 5.0;
    /// Where the camera stood at the last dodge step: drags move in the plane
    /// square to its view, so the first pose waits until it has come to rest.
    glm::vec3 lastCameraAt_{0.0f}, lastCameraView_{0.0f};
    static constexpr double kCameraWait = 1.0;   ///< real seconds, at most
    PlayerState lastState_ = PlayerState::Idle;
    std::optional<double> endSeen_, claimedAt_;
    std::map<std::string, MultiplierWatch> watches_;
    double lastPress_ = -1e9;
    bool startGivenUp_ = false;
    int joinPresses_ = 0, menuPresses_ = 0;
};

} // namespace Evade
