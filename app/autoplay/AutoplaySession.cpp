#include "app/autoplay/AutoplaySession.h"

#include <algorithm>
#include <cstdio>

#include "app/autoplay/DodgeModel.h"
#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/TornadoManager.h"
#include "game/meta/store/StoreManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/DodgeReplay.h"
#include "game/ui/GiftUnlock.h"
#include "game/ui/UIManager.h"

namespace Evade {

namespace {
/// As far ahead as a projectile tests its own path.
constexpr float kPathReach = 100.0f;
/// The moments of a store page the bot opened before the start; it closes it once seen.
bool StorePageMoment(std::optional<AutoplayMoment> m) {
    return m == AutoplayMoment::store || m == AutoplayMoment::skins || m == AutoplayMoment::hats;
}
} // namespace

std::optional<AutoplayMoment> AutoplayMomentFromName(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<AutoplayMoment>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

std::string FormatLevelLine(const LevelRecord& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    char closest[32] = "-";
    if (r.closest) std::snprintf(closest, sizeof closest, "%.2f", *r.closest);
    return "level=" + std::to_string(r.level) + " template=" + (r.templateName.empty() ? "-" : r.templateName) +
           " result=" + std::string(Tolvar::Core::EnumName(r.result)) + " seconds=" + seconds +
           " dodges=" + std::to_string(r.dodges) + " headshots=" + std::to_string(r.headshots) +
           " closest=" + closest + " money=" + std::to_string(r.money) + " claimed=" + std::to_string(r.claimed) +
           " widget=" + r.widget + " bought=" + r.bought;
}

std::string FormatTotalsLine(int played, int won, int lost) {
    return "autoplay: " + std::to_string(played) + " played, " + std::to_string(won) + " won, " +
           std::to_string(lost) + " lost";
}

AutoplaySession::AutoplaySession(const AutoplayOptions& options, std::ostream& out)
    : options_(options), out_(out), bot_(options.policy, options.seed) {
    bot_.TakeTornadoOffers(options.takesRewardedOffers);
    bot_.TakeRewardedUpgrades(options.takesRewardedOffers);
    Engine::Systems::Register(this);
}

AutoplaySession::~AutoplaySession() { Engine::Systems::Unregister(this); }

void AutoplaySession::PrintTotals() {
    WriteEndedLine();
    out_ << FormatTotalsLine(played_, won_, lost_) << "\n" << std::flush;
}

void AutoplaySession::OnEndOfFrame() {
    if (finished_) return;
    GameManager* gm = GameManager::Instance();
    if (sceneChanged_ || !inLevel_) {
        if (!gm) {
            // The scene is built at the end of the frame that asked for it; the next one has it.
            if (++framesWithoutGame_ > 2) Fail("the scene has no game flow to play");
            return;
        }
        BeginLevel();
    }
    framesWithoutGame_ = 0;
    const double now = Engine::Time::unscaledTime();
    Watch();
    WatchMoment(*gm);
    if (momentReached_ && StorePageMoment(options_.screenshotWhen)) bot_.CloseOpened();

    if (!ended_) {
        const GameState state = gm->GetGameState();
        if (state == GameState::GameSuccess) EndLevel(LevelResult::won, now);
        else if (state == GameState::GameFailed) EndLevel(LevelResult::lost, now);
        else if (now - levelStart_ >= options_.timeoutSeconds) EndLevel(LevelResult::timeout, now);
    }
    // The start screen is left: what was bought there is known.
    if (unwritten_ && levelsBeforeShopping_ && gm->GetGameState() != GameState::GameWaitingForInput) WriteEndedLine();
    if (!ended_) {
        bot_.Step();
        return;
    }
    AfterEnd(now);
}

void AutoplaySession::AfterEnd(double now) {
    // Seconds of an ad break do not count against the screens' grace.
    if (AdOnScreen()) endedAt_ += now - lastAfterEnd_;
    lastAfterEnd_ = now;
    // The last level waits only for its screenshot, others for the next scene.
    const bool last = played_ >= options_.levels;
    const bool waitedEnough = now - endedAt_ >= options_.endGraceSeconds;
    if (last) {
        const bool momentPending = options_.screenshotWhen && !momentReached_;
        // The skilled bot's last win still claims its money: the run ends once the
        // screens ask for the next scene.
        const bool claimPending = result_ == LevelResult::won && options_.policy == AutoplayPolicy::skilled &&
                                  !Engine::SceneManager::HasPendingLoad();
        if ((!momentPending && !claimPending) || waitedEnough) Finish();
        else bot_.Step();
        return;
    }
    if (result_ == LevelResult::timeout || waitedEnough) {
        if (!Engine::SceneManager::HasPendingLoad()) Engine::SceneManager::LoadScene(SceneNames::kGameScene);
        return;
    }
    bot_.Step();
}

void AutoplaySession::BeginLevel() {
    NoteClaimed();
    sceneChanged_ = false;
    inLevel_ = true;
    ended_ = false;
    levelStart_ = Engine::Time::unscaledTime();
    current_ = LevelRecord{};
    if (LevelManager* lm = LevelManager::Instance()) {
        current_.level = lm->CurrentLevelNo;
        if (Engine::GameObject* level = lm->CurrentLevelGO.Get()) current_.templateName = level->name();
    } else {
        current_.level = LevelManager::LevelNoOfThisRun();
    }
    lastPlayerState_.reset();
    claimShownAt_.reset();
    dodgePending_ = false;
    dodgeClosest_.reset();
    enemies_.clear();
    enemyRefs_.clear();
    watchFrames_ = 0;
    bot_.NewLevel();
    // The bot shops on the start screen after a won level; for the store's picture it opens the weapons page.
    bot_.ShopBeforeStart(unwritten_ && unwritten_->result == LevelResult::won);
    if (options_.screenshotWhen == AutoplayMoment::store) bot_.OpenBeforeStart(SceneNames::kButtonStoreWeapons);
    if (options_.screenshotWhen == AutoplayMoment::skins) bot_.OpenBeforeStart(SceneNames::kButtonStoreSkins);
    if (options_.screenshotWhen == AutoplayMoment::hats) bot_.OpenBeforeStart(SceneNames::kButtonStoreHats);
}

void AutoplaySession::Watch() {
    WatchDodges();
    WatchEnemies();
}

// Dodges: dodge phases the player came out of alive.
void AutoplaySession::WatchDodges() {
    const PlayerController* p = PlayerController::Instance();
    if (!p) return;
    const PlayerState s = p->CurrPlayerState.Value();
    if (s == PlayerState::Dodging && lastPlayerState_ != PlayerState::Dodging) dodgeClosest_.reset();
    // The frame the dodge ends on still shows its last pose (an early end comes as the last path clears).
    if (s == PlayerState::Dodging || lastPlayerState_ == PlayerState::Dodging) WatchMisses();
    // A dodge counts once its bullets have gone by and the player is still standing.
    if (lastPlayerState_ == PlayerState::Dodging && s != PlayerState::Dodging) dodgePending_ = true;
    if (dodgePending_ && s == PlayerState::Dead) dodgePending_ = false;
    if (dodgePending_ && (s == PlayerState::Shooting || s == PlayerState::Running || s == PlayerState::Idle)) {
        dodgePending_ = false;
        ++current_.dodges;
        if (dodgeClosest_ && (!current_.closest || *dodgeClosest_ < *current_.closest))
            current_.closest = dodgeClosest_;
    }
    lastPlayerState_ = s;
}

// Closest misses: how near each bullet's path (its line of flight, as far ahead
// as the game tests it) passes the body's surface in the pose the dodge ends on.
// Read every frame of the dodge, so the last reading is the pose that faced the
// bullets; after the dodge the body stands up again and the bullets, harmless
// by then, may fly through where it was.
void AutoplaySession::WatchMisses() {
    std::optional<float> closest;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        if (!b->IsOut() || !b->IsBulletActive || !b->IsBulletFired || b->isBulletTouchingPlayer()) continue;
        const glm::vec3 d = b->GetDirection();
        if (glm::length(d) < 1e-6f) continue;
        float radius = 0.0f;
        if (const Engine::Collider* c = b->bulletCollider.Get()) {
            const Engine::Bounds bounds = c->bounds();
            radius = std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
        }
        const glm::vec3 from = b->transform()->position();
        if (const auto gap = Autoplay::GapToPlayer(from, from + glm::normalize(d) * kPathReach, radius))
            if (!closest || *gap < *closest) closest = std::max(0.0f, *gap);
    }
    if (closest) dodgeClosest_ = closest;   // a frame with no safe path in flight keeps the last reading
}

// Headshots: enemies that died at once from more health than a body hit takes,
// or lost a headshot.
void AutoplaySession::WatchEnemies() {
    // The level's enemies are all there from its start (looked for again now and then for any that join).
    if (watchFrames_++ % 60 == 0) {
        enemyRefs_.clear();
        for (Enemy* e : Engine::World::Get().FindObjectsOfType<Enemy>(true)) enemyRefs_.emplace_back(e);
    }
    for (const auto& ref : enemyRefs_) {
        Enemy* e = ref.Get();
        if (!e) continue;
        auto& seen = enemies_[e];
        if (!seen.known) {
            seen = {true, e->isKilled, e->enemyHealth, e->headShotCount};
            continue;
        }
        if (!seen.killed && e->isKilled && seen.health > Enemy::healthDecrease() && !e->IsBoss()) ++current_.headshots;
        else if (e->headShotCount < seen.headShots) ++current_.headshots;
        seen.killed = e->isKilled;
        seen.health = e->enemyHealth;
        seen.headShots = e->headShotCount;
    }
}

namespace {
// Game seconds after the boss's entry that its picture is taken.
constexpr double kBossShotDelay = 0.35;
// And after the tornado starts.
constexpr double kTornadoShotDelay = 0.6;
} // namespace

void AutoplaySession::WatchMoment(const GameManager& gm) {
    if (!options_.screenshotWhen || momentReached_) return;
    const PlayerController* p = PlayerController::Instance();
    const PlayerState ps = p ? p->CurrPlayerState.Value() : PlayerState::Idle;
    const GameState gs = gm.GetGameState();
    const bool endShown = AutoplayPerception::EndScreenShown(gs == GameState::GameSuccess);
    switch (*options_.screenshotWhen) {
    case AutoplayMoment::start: momentReached_ = gs == GameState::GameWaitingForInput && gm.firstFrameTriggered; break;
    case AutoplayMoment::dodge: momentReached_ = gs == GameState::GameRunning && ps == PlayerState::Dodging; break;
    case AutoplayMoment::shooting: momentReached_ = gs == GameState::GameRunning && ps == PlayerState::Shooting; break;
    case AutoplayMoment::failed: momentReached_ = gs == GameState::GameFailed && endShown; break;
    case AutoplayMoment::success: momentReached_ = gs == GameState::GameSuccess && endShown; break;
    case AutoplayMoment::offer: momentReached_ = gs == GameState::GameSuccess && AutoplayPerception::OfferShown(); break;
    case AutoplayMoment::replay: {
        // The bullet passing the body: the frame of its nearest pass.
        const DodgeReplay* r = DodgeReplay::Instance();
        momentReached_ = r && r->IsPlaying() && r->ShownFrame() >= r->ClosestPassFrame();
        break;
    }
    case AutoplayMoment::boss: {
        const BossManager* boss = BossManager::Instance();
        if (!boss || !boss->boss || !boss->IsBossActivated || gs != GameState::GameRunning) break;
        if (!bossEnteredAt_) bossEnteredAt_ = Engine::Time::time();
        // The smoke has risen round it by then.
        momentReached_ = Engine::Time::time() - *bossEnteredAt_ >= kBossShotDelay;
        break;
    }
    case AutoplayMoment::tornado: {
        const TornadoManager* tornado = TornadoManager::Instance();
        if (!tornado || !tornado->IsTornadoOn() || gs != GameState::GameRunning) break;
        if (!tornadoOnAt_) tornadoOnAt_ = Engine::Time::time();
        // Thinned out by then (half a second of game time).
        momentReached_ = Engine::Time::time() - *tornadoOnAt_ >= kTornadoShotDelay;
        break;
    }
    case AutoplayMoment::claim: momentReached_ = ClaimWidgetShownFor(gs == GameState::GameSuccess && endShown, 1.0); break;
    case AutoplayMoment::gift: momentReached_ = GiftHasMoved(); break;
    case AutoplayMoment::store: {
        const StoreManager* store = StoreManager::Instance();
        momentReached_ = store && store->View_Guns && AutoplayPerception::FullyShown(store->View_Guns->gameObject());
        break;
    }
    case AutoplayMoment::matrix: momentReached_ = AutoplayPerception::ShownView(SceneNames::kViewMatrixChallenge); break;
    case AutoplayMoment::daily: momentReached_ = AutoplayPerception::ShownView(SceneNames::kViewDailyLogin); break;
    case AutoplayMoment::quest: momentReached_ = AutoplayPerception::ShownView(SceneNames::kViewQuestPrize); break;
    case AutoplayMoment::skins:
    case AutoplayMoment::hats: {
        const StoreManager* store = StoreManager::Instance();
        if (!store) break;
        const auto& page = options_.screenshotWhen == AutoplayMoment::skins ? store->View_Skins : store->View_Hats;
        momentReached_ = page && AutoplayPerception::FullyShown(page->gameObject());
        break;
    }
    case AutoplayMoment::landing: momentReached_ = AutoplayPerception::ShownView(SceneNames::kViewStoreLanding); break;
    }
}

bool AutoplaySession::ClaimWidgetShownFor(bool successShown, double seconds) {
    const UIManager* ui = UIManager::Instance();
    if (!successShown || !ui || ui->OfferedClaim() == ClaimWidget::Normal) return false;
    const double now = Engine::Time::unscaledTime();
    if (!claimShownAt_) claimShownAt_ = now;
    if (AdOnScreen() || now - *claimShownAt_ < seconds) return false;
    // The dice board is worth seeing once the dice have shown their faces and the token walks.
    if (ui->OfferedClaim() == ClaimWidget::Monopoly) return ui->MonopolyBoard && ui->MonopolyBoard->TokenSquare() >= 1;
    return true;
}

bool AutoplaySession::GiftHasMoved() {
    const GiftUpdater* gift = GiftUpdater::Instance();
    return gift && AutoplayPerception::FullyShown(gift->gameObject()) && gift->SliderSettled();
}

void AutoplaySession::EndLevel(LevelResult result, double now) {
    ended_ = true;
    endedAt_ = now;
    lastAfterEnd_ = now;
    result_ = result;
    current_.result = result;
    current_.seconds = now - levelStart_;
    // What the success screen offers for this level (the stored level may already be the next one; this asks for the one played).
    if (result == LevelResult::won) current_.money = Tolvar::Utils::UserPrefs::CalculateMoneyEarned();
    ++played_;
    if (result == LevelResult::won) ++won_;
    else ++lost_;
    if (const UIManager* ui = UIManager::Instance(); ui && result == LevelResult::won)
        current_.widget = std::string(Tolvar::Core::EnumName(ui->OfferedClaim()));
    unwritten_ = current_;
    moneyAtEnd_ = Tolvar::Utils::UserPrefs::GetMoney();
    if (result == LevelResult::timeout) inLevel_ = played_ < options_.levels;   // the scene is reloaded at once
}

std::array<int, 3> AutoplaySession::UpgradeLevels() {
    using Tolvar::Utils::UserPrefs;
    return {UserPrefs::GetIdleAmmoLevel(), UserPrefs::GetIdleDodgeTimeLevel(), UserPrefs::GetIdleIncomeLevel()};
}

void AutoplaySession::NoteClaimed() {
    if (!unwritten_) return;
    if (levelsBeforeShopping_) {
        WriteEndedLine();   // a start screen that never started its level: nothing more to wait for
        return;
    }
    unwritten_->claimed = static_cast<int64_t>(Tolvar::Utils::UserPrefs::GetMoney()) - moneyAtEnd_;
    levelsBeforeShopping_ = UpgradeLevels();
}

void AutoplaySession::WriteEndedLine() {
    if (!unwritten_) return;
    if (!levelsBeforeShopping_)
        unwritten_->claimed = static_cast<int64_t>(Tolvar::Utils::UserPrefs::GetMoney()) - moneyAtEnd_;
    else {
        static constexpr const char* kNames[3] = {"ammo", "dodge", "income"};
        const std::array<int, 3> now = UpgradeLevels();
        std::string bought;
        for (size_t i = 0; i < now.size(); ++i)
            if (const int up = now[i] - (*levelsBeforeShopping_)[i]; up > 0)
                bought += (bought.empty() ? "" : ",") + std::string(kNames[i]) + "+" + std::to_string(up);
        unwritten_->bought = bought;
    }
    levelsBeforeShopping_.reset();
    records_.push_back(*unwritten_);
    out_ << FormatLevelLine(*unwritten_) << "\n" << std::flush;
    unwritten_.reset();
}

void AutoplaySession::Finish() {
    WriteEndedLine();
    finished_ = true;
    Engine::Application::Quit();
}

void AutoplaySession::Fail(const std::string& why) {
    error_ = why;
    Finish();
}

} // namespace Evade
