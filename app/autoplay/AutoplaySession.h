#pragma once
// Autoplay runs: the bot (AutoplayBot.h) plays a number of levels in a row,
// each in a fresh load of the game scene, and the run prints one line per level
// and a last line of totals:
//
//   level=3 template=Level3 result=won seconds=41.25 dodges=4 headshots=6 claimed=5100 widget=Sliding bought=ammo+1
//   autoplay: 25 played, 25 won, 0 lost
//
// `claimed` is the money the profile gained between the level's end and the
// next scene (the claims of the success screen, a gift of money); a level's
// line is written once that is known, when the next level begins or the run ends.
// `widget` is the claim the success screen offered (Normal for the fixed x3).
// `bought` names the upgrades bought after the level, on the next start screen
// (the skilled bot shops there before its start tap), by how many levels each
// went up; it is empty when nothing was bought. `claimed` is counted before that
// shopping, so it stays the money the level paid.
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
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/autoplay/AutoplayBot.h"
#include "core/util/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/core/Systems.h"

class Bullet;
class Enemy;
class GameManager;

namespace Evade {

/// The moments a screenshot of an autoplay run can be taken at.
/// `claim`: a multiplier widget on the success screen, a second after it came in
/// (the marker has moved; the dice once they have rolled and the token walks);
/// `gift`: the gift slider once it has moved.
/// `boss`: the boss of a boss fight a moment after it entered, in its puff of smoke.
/// `offer`: the new hat offered after a win, worn by the character.
/// `store`: the store's weapons page, opened by the bot from the start screen's menu.
/// `skins`, `hats`: the store's skins and hats pages, opened the same way.
/// `landing`: the upgrade landing after the success screen's no-thanks (remote upgrade_land_feature on).
enum class AutoplayMoment {
    start = 0, dodge = 1, shooting = 2, failed = 3, success = 4, replay = 5, claim = 6, gift = 7, boss = 8,
    offer = 9, tornado = 10, store = 11, matrix = 12, daily = 13, quest = 14,
    skins = 15, hats = 16, landing = 17
};
TOLVAR_ENUM_NAMES(AutoplayMoment, start, dodge, shooting, failed, success, replay, claim, gift, boss, offer, tornado, store,
                  matrix, daily, quest, skins, hats, landing)

std::optional<AutoplayMoment> AutoplayMomentFromName(std::string_view name);

struct AutoplayOptions {
    AutoplayPolicy policy = AutoplayPolicy::skilled;
    int levels = 1;
    uint64_t seed = 0;
    std::optional<AutoplayMoment> screenshotWhen;
    /// A level not ended after this many game seconds is lost.
    double timeoutSeconds = 600.0;
    /// After a level ends, how long the bot has to reach the next scene through the screens.
    double endGraceSeconds = 20.0;
    /// The ads are watched to the end (--ads watch): the bot takes the tornado offer in a hard dodge.
    bool takesRewardedOffers = false;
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
    /// The nearest a bullet's path passed the body's surface in the pose a dodge
    /// ended on, over the dodges the player came out of alive (none without one).
    std::optional<float> closest;
    /// The level's money as its success screen offers it (0 unless won).
    int money = 0;
    int64_t claimed = 0;
    /// The claim the success screen offered ("-" on a level not won).
    std::string widget = "-";
    /// The upgrades bought on the next start screen after this level ("ammo+1,dodge+1"; empty for none).
    std::string bought;
};

std::string FormatLevelLine(const LevelRecord& r);
std::string FormatTotalsLine(int played, int won, int lost);

/// The run: a frame system that watches the level, lets the bot act after every
/// frame, records each level's end and moves on to the next scene.
class AutoplaySession final : public Engine::ISystem {
public:
    AutoplaySession(const AutoplayOptions& options, std::ostream& out);
    ~AutoplaySession() override;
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
    void PrintTotals();

    void OnSceneChanged() override { sceneChanged_ = true; }
    void OnEndOfFrame() override;

private:
    void BeginLevel();
    /// After the level's end: the screenshot's wait, the next scene, or the end of the run.
    void AfterEnd(double now);
    void Watch();
    void WatchDodges();
    void WatchEnemies();
    void WatchMisses();
    void WatchMoment(const GameManager& gm);
    bool ClaimWidgetShownFor(bool successShown, double seconds);
    static bool GiftHasMoved();
    void EndLevel(LevelResult result, double now);
    void Finish();
    /// Writes the line of the level that ended, with the money gained since its end
    /// (and, once the start screen after it has been left, what was bought there).
    void WriteEndedLine();
    /// The next scene has begun: the money the level paid is known; the line waits for the shopping.
    void NoteClaimed();
    /// The upgrade levels now.
    static std::array<int, 3> UpgradeLevels();
    void Fail(const std::string& why);

    /// The nearest a safe path passed the body in the dodge's latest frame.
    std::optional<float> dodgeClosest_;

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
    std::optional<double> bossEnteredAt_;
    std::optional<double> tornadoOnAt_;
    int framesWithoutGame_ = 0;
    double levelStart_ = 0.0, endedAt_ = 0.0, lastAfterEnd_ = 0.0;
    LevelResult result_ = LevelResult::lost;
    LevelRecord current_;
    /// The level that ended and waits for its line, and the money at its end.
    std::optional<LevelRecord> unwritten_;
    int64_t moneyAtEnd_ = 0;
    /// The upgrade levels when the ended level's line began to wait for the shopping.
    std::optional<std::array<int, 3>> levelsBeforeShopping_;
    std::vector<LevelRecord> records_;
    int played_ = 0, won_ = 0, lost_ = 0;
    std::optional<PlayerState> lastPlayerState_;
    bool dodgePending_ = false;
    std::map<const Enemy*, EnemySeen> enemies_;
    std::vector<Engine::Ref<Enemy>> enemyRefs_;
    uint64_t watchFrames_ = 0;
    std::optional<double> claimShownAt_;
    std::string error_;
};

} // namespace Evade
