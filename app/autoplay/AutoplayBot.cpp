#include "app/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cstdlib>

#include "app/autoplay/AimPlanner.h"
#include "app/autoplay/DodgeModel.h"
#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ads/AdOverlay.h"

namespace Evade {

namespace P = AutoplayPerception;

std::optional<AutoplayPolicy> AutoplayPolicyFromName(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<AutoplayPolicy>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

AutoplayScreens::AutoplayScreens() : crosshair(P::Crosshair) {}

AutoplayBot::AutoplayBot(AutoplayPolicy policy, uint64_t seed)
    : policy_(policy), random_(seed ^ 0x9E3779B97F4A7C15ull), trace_(std::getenv("EVADE_AUTOPLAY_TRACE") != nullptr),
      planner_(random_, trace_) {}

void AutoplayBot::NewLevel() {
    finger_.Up();   // touch input outlives scenes: a finger held over the reload is still down
    tapped_ = false;
    opened_ = false;
    openFrames_ = 0;
    framesSinceStart_ = 0;
    ResetDodge();
    lastState_ = PlayerState::Idle;
    endSeen_.reset();
    claimedAt_.reset();
    watches_.clear();
    lastPress_ = -1e9;
    startGivenUp_ = false;
    joinPresses_ = menuPresses_ = 0;
}

void AutoplayBot::Step() {
    ++framesSinceStart_;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const GameState state = gm->GetGameState();
    if (state == GameState::GameWaitingForInput) {
        if (policy_ == AutoplayPolicy::skilled && StartScreenStep(*gm)) return;
        if (ShopStep()) return;
        if (!openOnStart_.empty()) {
            OpenStep();
            return;
        }
        StartTap(*gm);
        return;
    }
    if (policy_ == AutoplayPolicy::idle) {
        finger_.Up();   // the start tap's finger comes up; nothing more
        return;
    }
    if (policy_ == AutoplayPolicy::random) {
        RandomStep();
        return;
    }
    if (state == GameState::GameSuccess || state == GameState::GameFailed) {
        EndScreens(state == GameState::GameSuccess);
        return;
    }
    if (state == GameState::GameRunning) PlayStep(*gm);
}

void AutoplayBot::PlayStep(const GameManager& gm) {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    const PlayerState ps = player->CurrPlayerState.Value();
    if (ps != lastState_) EnterPhase(ps);
    if (ps == PlayerState::Dodging) DodgeStep(*player);
    else if (ps == PlayerState::Shooting) ShootStep();
    else if (gm.waitingToGetToNextCheckpoint) Tap(P::ScreenMiddle());
    else finger_.Up();
}

void AutoplayBot::EnterPhase(PlayerState phase) {
    finger_.Up();
    drags_.CancelDrag();
    if (phase == PlayerState::Dodging) {
        ResetDodge();
        dodgeStart_ = Engine::Time::unscaledTime();
        const BodyController* body = BodyController::Instance();
        dodgeSeconds_ = body ? body->DodgeModeDuration : 5.0;
    }
    lastState_ = phase;
}

// --- Start ----------------------------------------------------------------------------------

void AutoplayBot::StartTap(const GameManager& gm) {
    if (!gm.firstFrameTriggered) return;
    if (finger_.IsDown()) {
        finger_.Up();
        return;
    }
    // Once for idle; the others tap again if the first tap did not take (a pop-up over it).
    if (tapped_ && (policy_ == AutoplayPolicy::idle || framesSinceStart_ % 30 != 0)) return;
    tapped_ = true;
    finger_.Down(P::ScreenMiddle());
}

// --- Shopping -------------------------------------------------------------------------------
// One purchase per won level, as a thrifty player would: the cheapest upgrade whose
// price face is up and can be paid; failing that, with the videos watched, an
// upgrade whose free face is up. The bot reads the buttons as they are drawn.

bool AutoplayBot::ShopStep() {
    if (finger_.IsDown()) {
        finger_.Up();
        return true;
    }
    if (AdOnScreen()) return true;
    if (shopAfterTap_ > 0) return --shopAfterTap_ > 0;
    if (!shopPending_) return false;
    UpgradeButtons* shown = nullptr;
    for (UpgradeButtons* u : Engine::World::Get().FindObjectsOfType<UpgradeButtons>())
        if (P::FullyShown(u->gameObject())) shown = u;
    if (!shown) {
        // The start screen's menu fades in; a layout without upgrades is given a second.
        if (++shopFrames_ > 60) shopPending_ = false;
        return shopPending_;
    }
    const int money = Tolvar::Utils::UserPrefs::GetMoney();
    Engine::Button* pick = nullptr;
    int cheapest = 0;
    bool free = false;
    for (UpgradeKind kind : {UpgradeKind::Ammo, UpgradeKind::Dodge, UpgradeKind::Income}) {
        Engine::Button* b = shown->ButtonOf(kind);
        if (!b || !P::Pressable(b)) continue;
        const int price = UpgradeButtons::Price(kind);
        if (shown->ShowsPriceFace(kind) && price <= money && (!pick || free || price < cheapest)) {
            pick = b;
            cheapest = price;
            free = false;
        } else if (takesRewardedUpgrades_ && shown->ShowsRewardedFace(kind) && !pick) {
            pick = b;
            free = true;
        }
    }
    shopPending_ = false;
    const auto at = pick ? P::ScreenCentre(pick->gameObject()) : std::nullopt;
    if (!at) return false;
    if (trace_) Engine::LogInfo("Autoplay: shop " + pick->gameObject()->name());
    finger_.Down(*at);
    shopAfterTap_ = 10;   // the purchase lands, a video comes up, before the start tap
    return true;
}

void AutoplayBot::OpenStep() {
    if (finger_.IsDown()) {
        finger_.Up();
        return;
    }
    if (opened_) {
        if (closing_) openOnStart_.clear();   // back on the start screen: the level may start
        return;
    }
    for (Engine::Button* b : P::PressableButtons())
        if (b->gameObject()->name() == openOnStart_)
            if (const auto at = P::ScreenCentre(b->gameObject())) {
                opened_ = true;
                finger_.Down(*at);
                return;
            }
    // A layout without that button (the market while the new store is on) is
    // given three seconds, then the level starts as it would without it.
    if (++openFrames_ > 180) openOnStart_.clear();
}

void AutoplayBot::Tap(glm::vec2 at) {
    if (finger_.IsDown()) finger_.Up();
    else finger_.Down(at);
}

// --- Dodging --------------------------------------------------------------------------------
// The drags carry out one pose at a time; once the body stands, the planner is
// shown the paths and answers with the next pose (or none: hold this one).

void AutoplayBot::DodgeStep(const PlayerController& player) {
    if (TornadoStep()) return;
    if (drags_.Step(player.OnBeam())) return;
    drags_.NoteStarts();
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return;
    // The dodge camera blends in (in game time, slowed): a pose planned in its
    // drag plane while it still turns would be dragged in another. Wait for it,
    // up to a second.
    const glm::vec3 at = cam->transform()->position(), view = cam->transform()->forward();
    const bool steady = glm::length(at - lastCameraAt_) < 1e-3f && glm::dot(view, lastCameraView_) > 0.99995f;
    lastCameraAt_ = at;
    lastCameraView_ = view;
    const double since = Engine::Time::unscaledTime() - dodgeStart_;
    if (!steady && since < kCameraWait) return;
    DodgeSituation s;
    s.bullets = P::Bullets();
    s.current = drags_.Current();
    s.view = cam->transform()->forward();
    s.right = cam->transform()->right();
    s.up = cam->transform()->up();
    s.dodgeSeconds = dodgeSeconds_;
    s.timerLeft = dodgeSeconds_ - (Engine::Time::unscaledTime() - dodgeStart_);
    s.timeScale = Engine::Time::timeScale();
    s.bulletSpeed = Bullet::BulletForce();
    std::array<std::optional<glm::vec3>, Autoplay::kPointCount> starts;
    Autoplay::PoseOffsets now{};
    for (BodyEffectors p : kPoseParts) {
        const int key = static_cast<int>(p);
        if (const auto it = drags_.Starts().find(key); it != drags_.Starts().end()) starts[key - 1] = it->second;
        now[key - 1] = OffsetOf(s.current, p);
    }
    s.model = Autoplay::ReadPoseProblem(starts, now, player.OnBeam(), DodgePlanner::kSearchMargin);
    if (const std::optional<Pose> next = planner_.Next(s)) drags_.GoTo(*next);
}

void AutoplayBot::ResetDodge() {
    planner_.Reset();
    drags_.Reset();
    tornadoPressed_ = tornadoReleased_ = false;
}

// A hard dodge (many bullets at once) on a level that offers the tornado, its video
// watched: one tap on the offer before the first pose; the tornado sends the
// bullets back. Whether this frame's touch went to it.
bool AutoplayBot::TornadoStep() {
    if (!takesTornado_ || tornadoReleased_) return false;
    if (tornadoPressed_) {
        finger_.Up();
        tornadoReleased_ = true;
        return true;
    }
    if (P::Bullets().size() < kHardDodgeBullets) return false;
    for (Engine::Button* b : P::PressableButtons()) {
        if (b->gameObject()->name() != SceneNames::kButtonTornado) continue;
        const auto at = P::ScreenCentre(b->gameObject());
        if (!at) return false;
        drags_.CancelDrag();
        finger_.Up();
        finger_.Down(*at);
        tornadoPressed_ = true;
        if (trace_) Engine::LogInfo("Autoplay: a hard dodge, the tornado offer taken");
        return true;
    }
    return false;
}

// --- Shooting -------------------------------------------------------------------------------
// The marker moves with the finger's movement (times the game's sensitivity),
// and a held finger fires. So: press, and keep moving the finger by what is
// left between the marker and the point the aim planner chose. A marker over a
// hostage lets go at once.

void AutoplayBot::ShootStep() {
    const auto crosshair = screens_.crosshair ? screens_.crosshair() : std::nullopt;
    if (!crosshair) {
        finger_.Up();
        return;
    }
    const glm::vec2 marker = *crosshair;
    const auto aim = ChooseAim(marker);
    if (!aim) {   // nothing to shoot at that is safe to shoot: hold fire
        if (trace_) Engine::LogInfo("Autoplay: no enemy here that a shot reaches safely");
        finger_.Up();
        return;
    }
    if (finger_.IsDown() && ShotThrough(marker, nullptr) == ShotHit::hostage) {
        finger_.Up();
        return;
    }
    const GameManager* gm = GameManager::Instance();
    const float sensitivity = gm && gm->MoveSensitivity > 0.05f ? gm->MoveSensitivity : 1.0f;
    const glm::vec2 togo = (aim->screen - marker) / sensitivity;
    if (!finger_.IsDown()) {
        // Press where the finger has room to move the whole way.
        const glm::vec2 mid(Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f);
        finger_.Down(mid - togo * 0.5f);
        return;
    }
    const glm::vec2 to = finger_.Position() + togo;
    if (!P::OnScreen(to)) finger_.Up();   // out of room: press again nearer the middle
    else if (glm::length(togo) > 0.5f) finger_.MoveTo(to);
    else HoldOnAim();
}

// On its aim the held finger fires. A press the game did not take (it came down
// while a video covered the screen) fires nothing however long it is held: after a
// while without a shot, lift it and press again, as a player would.
void AutoplayBot::HoldOnAim() {
    const PlayerController* player = PlayerController::Instance();
    const std::optional<int> ammo = player ? player->GunLastAmmoCount() : std::nullopt;
    const double now = Engine::Time::unscaledTime();
    if (!onAimSince_ || ammo != ammoOnAim_) {
        onAimSince_ = now;
        ammoOnAim_ = ammo;
        return;
    }
    if (now - *onAimSince_ < kPressNotTakenSeconds) return;
    if (trace_) Engine::LogInfo("Autoplay: no shot from the held finger; pressing again");
    finger_.Up();
    onAimSince_.reset();
}

// --- The end of a level ---------------------------------------------------------------------
// As a player would: on the success screen the multiplied claim, then the next
// level (the plain claim when the multiplied one has not paid after a while, an
// advertisement that did not come); on the screens before it the free choice;
// on the failure screen trying again. One press a second.

int EndButtonRank(const std::string& name, bool success, bool claimStale) {
    namespace N = SceneNames;
    // The Matrix event's list comes back over the end screens: on to the next
    // challenge, a lost one again through the video, and the prize at the end.
    if (name == N::kButtonMatrixTakeWeapon || name == N::kButtonMatrixTakeMoney) return 1;
    if (name == N::kButtonMatrixContinue || name == N::kButtonMatrixRewarded || name == N::kButtonMatrixJoin) return 1;
    if (success) {
        if (name == N::kButtonNextLevel) return 1;
        if (name == N::kButtonGiftTake) return 2;
        if (name.rfind(N::kButtonClaimPrefix, 0) == 0) return claimStale ? 9 : 2;
        if (name == N::kButtonFinishedNoThanks) return claimStale ? 3 : 8;
        if (name == N::kButtonNoThanks) return 4;
        return 0;
    }
    if (name == N::kButtonTryAgain) return 1;
    if (name == N::kButtonNoThanks) return 2;
    return 0;
}

bool AdOnScreen() {
    for (const AdOverlay* overlay : Engine::World::Get().FindObjectsOfType<AdOverlay>())
        if (const Engine::GameObject* full = overlay->fullScreen.Get(); full && full->activeInHierarchy()) return true;
    return false;
}

std::optional<int> CaptionMultiplier(std::string_view caption) {
    const size_t x = caption.rfind(" x");
    if (x == std::string_view::npos || x + 2 >= caption.size()) return std::nullopt;
    int value = 0;
    for (size_t i = x + 2; i < caption.size(); ++i) {
        if (caption[i] < '0' || caption[i] > '9' || value > 1000) return std::nullopt;
        value = value * 10 + (caption[i] - '0');
    }
    return value;
}

bool MultiplierWatch::Press(int shown, double now) {
    if (!since) since = now;
    best = std::max(best, shown);
    const double watched = now - *since;
    return watched >= kPatience || (watched >= kCycle && shown >= best);
}

namespace {

bool IsMovingClaim(const std::string& name) {
    namespace N = SceneNames;
    return name == N::kButtonClaimSliding || name == N::kButtonClaimRotating || name == N::kButtonClaimCards ||
           name == N::kButtonClaimCardsStraight;
}

/// What the button's caption (its first label) says.
std::string CaptionOf(const Engine::Button* b) {
    const Engine::Label* l = b->gameObject()->GetComponentInChildren<Engine::Label>();
    return l ? l->text : std::string();
}

} // namespace

void AutoplayBot::EndScreens(bool success) {
    if (finger_.IsDown()) {
        finger_.Up();
        return;
    }
    const double now = Engine::Time::unscaledTime();
    if (!endSeen_) endSeen_ = now;
    if (AdOnScreen()) {
        // A claim's video is playing: it has not gone stale while it plays.
        if (claimedAt_) claimedAt_ = now;
        return;
    }
    if (now - lastPress_ < 1.0) return;
    const bool claimStale = claimedAt_ && now - *claimedAt_ > 8.0;
    Engine::Button* best = nullptr;
    int bestRank = 0;
    for (Engine::Button* b : P::PressableButtons()) {
        const int rank = EndButtonRank(b->gameObject()->name(), success, claimStale);
        if (rank > 0 && (!best || rank < bestRank)) {
            best = b;
            bestRank = rank;
        }
    }
    if (!best) return;
    const std::string& name = best->gameObject()->name();
    // A moving multiplier waits for its marker to stand on the best value in sight.
    if (IsMovingClaim(name) && !claimStale) {
        const auto shown = CaptionMultiplier(CaptionOf(best));
        if (shown && !watches_[name].Press(*shown, now)) return;
    }
    const auto at = P::ScreenCentre(best->gameObject());
    if (!at) return;
    if (best->gameObject()->name().rfind(SceneNames::kButtonClaimPrefix, 0) == 0 && !claimedAt_) claimedAt_ = now;
    lastPress_ = now;
    finger_.Down(*at);   // up in the next step: a tap
}

// --- The start screen's offers ---------------------------------------------------------------
// On a day the Matrix event is open and a challenge is left, the bot joins from the
// start screen as a player would: the invitation or the event's button, then the
// join (the fee when it can pay, else the video) or the continue. Once a scene.

int StartScreenRank(const std::string& name, bool matrixOpen) {
    namespace N = SceneNames;
    // The daily popup opens over everything: its reward first, then it is closed.
    if (name == N::kButtonDailyClaim || name == N::kButtonDailyOpenReward) return 1;
    if (name == N::kButtonDailyClose || name == N::kButtonQuestPrizeClose || name == N::kButtonQuestInfoClose ||
        name == N::kButtonQuestWelcomeJoin)
        return 2;
    if (!matrixOpen) return 0;
    if (name == N::kButtonMatrixJoin || name == N::kButtonMatrixContinue || name == N::kButtonMatrixRewarded) return 3;
    if (name == N::kButtonMatrixLetsGo) return 4;
    if (name == N::kButtonMatrixMode) return 5;
    return 0;
}

bool AutoplayBot::StartScreenStep(const GameManager& gm) {
    if (!gm.firstFrameTriggered || gm.IsMatrixModeOn) return false;
    if (finger_.IsDown()) {
        finger_.Up();
        return true;
    }
    if (AdOnScreen()) return true;
    const bool matrixOpen = Tolvar::Utils::UserPrefs::GetMatrixModeAvailability() &&
                            Tolvar::Utils::UserPrefs::GetNextMatrixModeLevel().has_value();
    const double now = Engine::Time::unscaledTime();
    Engine::Button* best = nullptr;
    int bestRank = 0;
    for (Engine::Button* b : P::PressableButtons()) {
        const int rank = StartScreenRank(b->gameObject()->name(), matrixOpen);
        if (rank > 0 && (!best || rank < bestRank)) {
            best = b;
            bestRank = rank;
        }
    }
    // A popup coming in or going out: wait for it, no tap to start through it.
    bool popupOn = false, dailyOn = false;
    for (const Engine::View* v : Engine::World::Get().FindObjectsOfType<Engine::View>()) {
        const std::string& n = v->gameObject()->name();
        const bool on = v->gameObject()->activeInHierarchy();
        if (n == SceneNames::kViewDailyLogin || n == SceneNames::kViewQuestPrize || n == SceneNames::kViewQuestInfo ||
            n == SceneNames::kViewQuestWelcome)
            dailyOn = dailyOn || on;
        else if (matrixOpen && (n == SceneNames::kViewMatrixChallenge || n == SceneNames::kViewMatrixLetsGo))
            popupOn = popupOn || on;
    }
    // The daily and quest popups cover the start screen: nothing under them until they are gone.
    if (dailyOn && bestRank > 2) return true;
    popupOn = popupOn || dailyOn;
    // The event's button again only when its list did not come (a press that did not take).
    const bool menuWait = bestRank == 5 && (menuPresses_ >= 3 || (menuPresses_ > 0 && now - lastPress_ < 3.0));
    if (!best || menuWait) return popupOn && !startGivenUp_;
    if (now - lastPress_ < 1.0) return true;
    if (bestRank == 5) ++menuPresses_;
    if (bestRank == 3 && ++joinPresses_ > 3) {
        // A join that does not take (no video to watch): play the normal level.
        startGivenUp_ = true;
        return false;
    }
    const auto at = P::ScreenCentre(best->gameObject());
    if (!at) return false;
    if (trace_) Engine::LogInfo("Autoplay: start screen, pressing " + best->gameObject()->name());
    lastPress_ = now;
    finger_.Down(*at);
    return true;
}

// --- Random ---------------------------------------------------------------------------------

void AutoplayBot::RandomStep() {
    std::uniform_real_distribution<float> x(0.0f, static_cast<float>(Engine::Screen::width())),
        y(0.0f, static_cast<float>(Engine::Screen::height()));
    std::uniform_int_distribution<int> pick(0, 99);
    if (finger_.IsDown()) {
        const int r = pick(random_);
        if (r < 15) finger_.Up();
        else if (r < 90)
            finger_.MoveTo(finger_.Position() +
                           glm::vec2(x(random_) - Engine::Screen::width() * 0.5f, y(random_) - Engine::Screen::height() * 0.5f) *
                               0.1f);
    } else if (pick(random_) < 20) {
        finger_.Down({x(random_), y(random_)});
    }
}

} // namespace Evade
