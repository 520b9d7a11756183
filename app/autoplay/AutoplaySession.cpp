#include "app/autoplay/AutoplaySession.h"

#include <cstdio>

#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"

namespace Evade {

std::optional<AutoplayMoment> AutoplayMomentFromName(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<AutoplayMoment>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

std::string FormatLevelLine(const LevelRecord& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    return "level=" + std::to_string(r.level) + " template=" + (r.templateName.empty() ? "-" : r.templateName) +
           " result=" + std::string(Tolvar::Core::EnumName(r.result)) + " seconds=" + seconds +
           " dodges=" + std::to_string(r.dodges) + " headshots=" + std::to_string(r.headshots);
}

std::string FormatTotalsLine(int played, int won, int lost) {
    return "autoplay: " + std::to_string(played) + " played, " + std::to_string(won) + " won, " +
           std::to_string(lost) + " lost";
}

AutoplaySession::AutoplaySession(const AutoplayOptions& options, std::ostream& out)
    : options_(options), out_(out), bot_(options.policy, options.seed) {
    Engine::Systems::Register(this);
}

AutoplaySession::~AutoplaySession() { Engine::Systems::Unregister(this); }

void AutoplaySession::PrintTotals() { out_ << FormatTotalsLine(played_, won_, lost_) << "\n" << std::flush; }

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

    if (!ended_) {
        const GameState state = gm->GetGameState();
        if (state == GameState::GameSuccess) EndLevel(LevelResult::won, now);
        else if (state == GameState::GameFailed) EndLevel(LevelResult::lost, now);
        else if (now - levelStart_ >= options_.timeoutSeconds) EndLevel(LevelResult::timeout, now);
    }
    if (!ended_) {
        bot_.Step();
        return;
    }
    AfterEnd(now);
}

void AutoplaySession::AfterEnd(double now) {
    // The last level waits only for its screenshot, others for the next scene.
    const bool last = played_ >= options_.levels;
    const bool waitedEnough = now - endedAt_ >= options_.endGraceSeconds;
    if (last) {
        const bool momentPending = options_.screenshotWhen && !momentReached_;
        if (!momentPending || waitedEnough) Finish();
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
    dodgePending_ = false;
    enemies_.clear();
    enemyRefs_.clear();
    watchFrames_ = 0;
    bot_.NewLevel();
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
    // A dodge counts once its bullets have gone by and the player is still standing.
    if (lastPlayerState_ == PlayerState::Dodging && s != PlayerState::Dodging) dodgePending_ = true;
    if (dodgePending_ && s == PlayerState::Dead) dodgePending_ = false;
    if (dodgePending_ && (s == PlayerState::Shooting || s == PlayerState::Running || s == PlayerState::Idle)) {
        dodgePending_ = false;
        ++current_.dodges;
    }
    lastPlayerState_ = s;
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
    }
}

void AutoplaySession::EndLevel(LevelResult result, double now) {
    ended_ = true;
    endedAt_ = now;
    result_ = result;
    current_.result = result;
    current_.seconds = now - levelStart_;
    ++played_;
    if (result == LevelResult::won) ++won_;
    else ++lost_;
    records_.push_back(current_);
    out_ << FormatLevelLine(current_) << "\n" << std::flush;
    if (result == LevelResult::timeout) inLevel_ = played_ < options_.levels;   // the scene is reloaded at once
}

void AutoplaySession::Finish() {
    finished_ = true;
    Engine::Application::Quit();
}

void AutoplaySession::Fail(const std::string& why) {
    error_ = why;
    Finish();
}

} // namespace Evade
