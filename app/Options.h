#pragma once
// The options of the evade program, as the command line gives them, and the
// exit statuses it ends with:
//
//   0  the game quit normally (or after --help / --version)
//   1  the game could not start (a scene that fails to load, a window or a
//      screenshot that fails), stopped on an internal error, or a profile
//      command could not do its work (ProfileCommand.h)
//   2  a usage error (an unknown option or a bad value), a data folder that
//      cannot be one, or a window asked for where there is no display
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>

#include "app/ProfileCommand.h"
#include "app/autoplay/AutoplaySession.h"
#include "app/autoplay/SceneNames.h"
#include "game/services/ads/LocalAdNetwork.h"

namespace Evade {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

/// The scene every level is played in.
inline constexpr const char* kGameScene = SceneNames::kGameScene;

struct ProgramOptions {
    std::optional<std::string> dataDir;
    std::optional<uint64_t> seed;
    bool headless = false;
    std::optional<uint64_t> frames;   ///< none: run until the game quits
    bool quiet = false;               ///< only warnings and errors on stderr, not even the player's lines
    bool verbose = false;             ///< the developer's info lines on stderr too (they always reach the log file)
    std::optional<std::string> remoteConfig;   ///< none: remote-config.json in the data folder
    ProfileAction profile = ProfileAction::None;
    std::string profileFile;                   ///< FILE of profile export and import
    std::optional<int> level;                  ///< --level N: stored as the player's level before the scene loads
    std::optional<std::string> screenshot;     ///< write the last frame here (PNG)
    std::optional<AdScript> ads;               ///< none: the player answers the ads
    std::string scene = kGameScene;            ///< --scene NAME: the scene to load (test and tool scenes)
    std::optional<AutoplayPolicy> autoplay;    ///< --autoplay[=POLICY]: the bot plays
    int levels = 1;                            ///< --levels N: levels the bot plays in a row
    std::optional<AutoplayMoment> screenshotWhen;   ///< --screenshot-when: the moment of the screenshot
    // --- languages and the testers' panel ---
    std::optional<std::string> language;       ///< --language CODE: the run's language (else English)
    bool debugPanel = false;                   ///< --debug-panel: the testers' panel is in the game (F2 opens it)
};

/// Parses the command line: the options, or the exit status when the program
/// ends here (0 after --help or --version, 2 after a usage error, said on `err`).
/// `canRender`: this build has a renderer (--screenshot needs one).
std::variant<ProgramOptions, int> ParseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                               bool canRender);

} // namespace Evade
