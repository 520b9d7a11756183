#pragma once
// Autoplay runs: the bot (AutoplayBot.h) plays a number of levels in a row,
// each in a fresh load of the game scene, and the run prints one line per level
// and a last line of totals:
//
//   level=3 template=Level3 result=won seconds=41.25 dodges=4 headshots=6
//   autoplay: 25 played, 25 won, 0 lost
//
// Levels follow the game's own progression: a won level moves the stored level
// on, a lost one is played again, just as a player would meet them. The bot
// presses the end-of-level buttons itself; when nothing reloads the scene some
// seconds after the end (no screens, or a policy that does not press them) the
// run loads it, so every level starts from a fresh scene either way.
//
// Seconds are game seconds of the frames (1/60 s each headless, slow motion or
// not): a level that has not ended after ten minutes of them is lost, and its
// line says `timeout`.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/AutoplayBot.h"
#include "core/util/EnumNames.h"
#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"

namespace Evade {

/// The moments a screenshot of an autoplay run can be taken at.
enum class AutoplayMoment { start = 0, dodge = 1, shooting = 2, failed = 3, success = 4 };
TOLVAR_ENUM_NAMES(AutoplayMoment, start, dodge, shooting, failed, success)

inline std::optional<AutoplayMoment> AutoplayMomentFromName(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<AutoplayMoment>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

struct AutoplayOptions {
    AutoplayPolicy policy = AutoplayPolicy::skilled;
    int levels = 1;
    uint64_t seed = 0;
    std::optional<AutoplayMoment> screenshotWhen;
    /// A level not ended after this many game seconds is lost.
    double timeoutSeconds = 600.0;
    /// After a level ends, how long the bot has to reach the next scene through the screens.
    double endGraceSeconds = 20.0;
};

enum class LevelResult { won = 0, lost = 1, timeout = 2 };
TOLVAR_ENUM_NAMES(LevelResult, won, lost, timeout)

struct LevelRecord {
    int level = 0;
    std::string templateName;
    LevelResult result = LevelResult::lost;
    double seconds = 0.0;
    int dodges = 0;
    int headshots = 0;
};

inline std::string FormatLevelLine(const LevelRecord& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
    return "level=" + std::to_string(r.level) + " template=" + (r.templateName.empty() ? "-" : r.templateName) +
           " result=" + std::string(Tolvar::Core::EnumName(r.result)) + " seconds=" + seconds +
           " dodges=" + std::to_string(r.dodges) + " headshots=" + std::to_string(r.headshots);
}

inline std::string FormatTotalsLine(int played, int won, int lost) {
    return "autoplay: " + std::to_string(played) + " played, " + std::to_string(won) + " won, " +
           std::to_string(lost) + " lost";
}

/// The run: a frame system that watches the level, lets the bot act after every
/// frame, records each level's end and moves on to the next scene.
class AutoplaySession final : public Engine::ISystem {
public:
    AutoplaySession(const AutoplayOptions& options, std::ostream& out)
        : options_(options), out_(out), bot_(options.policy, options.seed) {
        Engine::Systems::Register(this);
    }
    ~AutoplaySession() override { Engine::Systems::Unregister(this); }
    AutoplaySession(const AutoplaySession&) = delete;
    AutoplaySession& operator=(const AutoplaySession&) = delete;

    const char* SystemName() const override { return "Autoplay"; }

    AutoplayBot& Bot() { return bot_; }
    int Played() const { return played_; }
    int Won() const { return won_; }
    int Lost() const { return lost_; }
    bool Finished() const { return finished_; }
    const std::string& Error() const { return error_; }
    const std::vector<LevelRecord>& Records() const { return records_; }
    /// The screenshot's moment was reached in the last frame (or before).
    bool MomentReached() const { return momentReached_; }

    /// Prints the totals line (once the loop is over).
    void PrintTotals() { out_ << FormatTotalsLine(played_, won_, lost_) << "\n" << std::flush; }

    void OnSceneChanged() override { sceneChanged_ = true; }

    void OnEndOfFrame() override {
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
        Watch(gm);
        WatchMoment(gm);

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
        // After the end: the last level waits only for its screenshot, others for the next scene.
        const bool last = played_ >= options_.levels;
        const bool waitedEnough = now - endedAt_ >= options_.endGraceSeconds;
        if (last) {
            const bool momentPending = options_.screenshotWhen && !momentReached_;
            if (!momentPending || waitedEnough) Finish();
            else bot_.Step();
            return;
        }
        if (result_ == LevelResult::timeout || waitedEnough) {
            if (!Engine::SceneManager::HasPendingLoad()) Engine::SceneManager::LoadScene(kSceneName);
            return;
        }
        bot_.Step();
    }

private:
    static constexpr const char* kSceneName = "Game";

    void BeginLevel() {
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

    // Dodges: dodge phases the player came out of alive. Headshots: enemies that
    // died at once from more health than a body hit takes, or lost a headshot.
    void Watch(GameManager*) {
        if (const PlayerController* p = PlayerController::Instance()) {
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

    void WatchMoment(GameManager* gm) {
        if (!options_.screenshotWhen || momentReached_) return;
        const PlayerController* p = PlayerController::Instance();
        const PlayerState ps = p ? p->CurrPlayerState.Value() : PlayerState::Idle;
        const GameState gs = gm->GetGameState();
        const bool endShown = EndScreenShown(gs == GameState::GameSuccess);
        switch (*options_.screenshotWhen) {
        case AutoplayMoment::start: momentReached_ = gs == GameState::GameWaitingForInput && gm->firstFrameTriggered; break;
        case AutoplayMoment::dodge: momentReached_ = gs == GameState::GameRunning && ps == PlayerState::Dodging; break;
        case AutoplayMoment::shooting: momentReached_ = gs == GameState::GameRunning && ps == PlayerState::Shooting; break;
        case AutoplayMoment::failed: momentReached_ = gs == GameState::GameFailed && endShown; break;
        case AutoplayMoment::success: momentReached_ = gs == GameState::GameSuccess && endShown; break;
        }
    }

    /// The success (or failure) screen has finished coming in; a scene without
    /// such screens counts as showing it at the end itself.
    static bool EndScreenShown(bool success) {
        const std::vector<std::string_view> names =
            success ? std::vector<std::string_view>{"View_GameFinished"}
                    : std::vector<std::string_view>{"View_GameOver", "View_GameOverHostage"};
        bool exists = false;
        for (Engine::View* view : Engine::World::Get().FindObjectsOfType<Engine::View>(true))
            for (std::string_view name : names)
                if (view->gameObject()->name() == name) {
                    exists = true;
                    if (AutoplayPerception::FullyShown(view->gameObject())) return true;
                }
        return !exists;
    }

    void EndLevel(LevelResult result, double now) {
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

    void Finish() {
        finished_ = true;
        Engine::Application::Quit();
    }

    void Fail(const std::string& why) {
        error_ = why;
        Finish();
    }

    struct EnemySeen {
        bool known = false;
        bool killed = false;
        int health = 0;
        int headShots = 0;
    };

    AutoplayOptions options_;
    std::ostream& out_;
    AutoplayBot bot_;
    bool sceneChanged_ = false;
    bool inLevel_ = false;
    bool ended_ = false;
    bool finished_ = false;
    bool momentReached_ = false;
    int framesWithoutGame_ = 0;
    double levelStart_ = 0.0, endedAt_ = 0.0;
    LevelResult result_ = LevelResult::lost;
    LevelRecord current_;
    std::vector<LevelRecord> records_;
    int played_ = 0, won_ = 0, lost_ = 0;
    std::optional<PlayerState> lastPlayerState_;
    bool dodgePending_ = false;
    std::map<const Enemy*, EnemySeen> enemies_;
    std::vector<Engine::Ref<Enemy>> enemyRefs_;
    uint64_t watchFrames_ = 0;
    std::string error_;
};

} // namespace Evade
