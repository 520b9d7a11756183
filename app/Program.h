#pragma once
// The evade program: its options, its start-up and its run. Kept in a header so
// that main() stays one line and the end-to-end tests can call the same code in
// their own process, as well as through the built binary.
//
// Exit status: 0 when the game quit normally (or after --help / --version),
// 1 when the game could not start (a scene that fails to load, a window or a
// screenshot that fails) or a profile command could not do its work
// (ProfileCommand.h), 2 for a usage error (an unknown option or a bad value)
// or a window asked for where there is no display.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <variant>

#include <CLI/CLI.hpp>

#include "app/Autoplay.h"
#include "app/ProfileCommand.h"
#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdServices.h"
#include "game/services/Quillon.h"
#include "engine/physics/PhysicsSettings.h"
#include "game/services/RemoteConfig.h"

#ifndef EVADE_VERSION
#define EVADE_VERSION "0.0.0"
#endif

namespace Evade {

enum ExitStatus { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

/// The scene every level is played in.
inline constexpr const char* kGameScene = "Game";

struct ProgramOptions {
    std::optional<std::string> dataDir;
    std::optional<uint64_t> seed;
    bool headless = false;
    std::optional<uint64_t> frames;   ///< none: run until the game quits
    bool quiet = false;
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
};

/// While an autoplay run with --screenshot-when goes on: true from the first
/// frame that shows the moment asked for (the window takes its screenshot then).
inline std::function<bool()>& ScreenshotMoment() {
    static std::function<bool()> moment;
    return moment;
}

/// Shows the game in a window and runs its frames (main() sets this when the
/// desktop renderer is built). Returns the exit status and the frames run.
using FrontEnd = std::function<int(const ProgramOptions& options, std::ostream& err, uint64_t& framesRun)>;
inline FrontEnd& WindowFrontEnd() {
    static FrontEnd frontEnd;
    return frontEnd;
}

namespace Detail {

inline std::optional<uint64_t> ParseWholeNumber(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

struct CliValues {
    std::string dataDir, seed, frames, remoteConfig, profileFile, level, screenshot, ads, scene, autoplay, levels,
        screenshotWhen;
    bool headless = false, quiet = false;
    CLI::App* profile = nullptr;
    CLI::App* show = nullptr;
    CLI::App* exportTo = nullptr;
    CLI::App* importFrom = nullptr;
};

inline void BuildCli(CLI::App& app, CliValues& v) {
    app.description(
        "Evade: run from checkpoint to checkpoint, bend out of the bullets' paths in slow motion, "
        "then aim and fire.\n"
        "Without --headless the game runs paced to real time; its desktop window comes with the "
        "renderer.");
    app.set_version_flag("--version", EVADE_VERSION, "Print the version and exit");
    app.add_option("--data-dir", v.dataDir, "Keep the save file, settings and logs in DIR")->type_name("DIR");
    app.add_option("--seed", v.seed, "Seed the random sources (a whole number)")->type_name("N");
    app.add_flag("--headless", v.headless, "No window: run the loop as fast as possible at 1/60 s per frame");
    app.add_option("--frames", v.frames, "Run N frames, then quit as a player would")->type_name("N");
    app.add_flag("--quiet", v.quiet, "Only warnings and errors on stderr");
    app.add_option("--remote-config", v.remoteConfig,
                   "Read the remote settings from FILE instead of remote-config.json in the data folder")
        ->type_name("FILE");
    app.add_option("--screenshot", v.screenshot,
                   "Render the frames (--frames N, else 1) and write the last as a PNG to FILE; "
                   "offscreen when there is no display")
        ->type_name("FILE");
    app.add_option("--ads", v.ads,
                   "Answer every ad the same way: watch it to the end, skip it, fail to show it, or never have "
                   "one (none)")
        ->type_name("watch|skip|fail|none");

    app.add_option("--scene", v.scene,
                   "Load the scene NAME (data/scenes/NAME.json) instead of the game's, for test and tool scenes")
        ->type_name("NAME");

    app.add_option("--level", v.level,
                   "Play level N: store it as the player's level before the game scene loads (1 or more)")
        ->type_name("N");

    app.add_option("--autoplay", v.autoplay,
                   "Let the bot play, touching the screen as a player would: skilled (the default), idle "
                   "(only the start tap) or random (random taps and drags)")
        ->expected(0, 1)
        ->type_name("[=skilled|idle|random]");
    app.add_option("--levels", v.levels,
                   "With --autoplay: play N levels in a row, each in a fresh scene, one line per level and a "
                   "line of totals (a won level moves on, a lost one is played again)")
        ->type_name("N");
    app.add_option("--screenshot-when", v.screenshotWhen,
                   "With --autoplay and --screenshot: take the screenshot at the first frame the run reaches "
                   "this moment")
        ->type_name("start|dodge|shooting|failed|success");

    v.profile = app.add_subcommand("profile", "Inspect or repair the save file (show, export FILE, import FILE)");
    v.profile->require_subcommand(1);
    v.show = v.profile->add_subcommand("show", "Print the saved profile, deciphered, as readable JSON");
    v.exportTo = v.profile->add_subcommand("export", "Write the saved profile to FILE as plain compact JSON");
    v.exportTo->add_option("FILE", v.profileFile, "Where to write the profile")->required();
    v.importFrom = v.profile->add_subcommand(
        "import", "Check a plain JSON profile and save it enciphered; the current save is kept as a backup");
    v.importFrom->add_option("FILE", v.profileFile, "The profile to import (as export writes it)")->required();
    for (CLI::App* command : {v.show, v.exportTo, v.importFrom})
        command->add_option("--data-dir", v.dataDir, "The data folder that holds the save file")->type_name("DIR");
}

inline int UsageError(const CLI::App& app, const std::string& message, std::ostream& err) {
    // The usage and the options (of the subcommand given, if any), without the
    // description --help opens with.
    const std::string help = app.help();
    const size_t usage = help.find("Usage:");
    err << "evade: " << message << "\n" << (usage == std::string::npos ? help : help.substr(usage));
    return kExitUsage;
}

// Ctrl-C and a terminate signal quit the way the player would, so the save on
// quit still runs. The handler only sets a flag; a system turns it into a quit.
inline std::atomic<bool>& SignalQuit() {
    static std::atomic<bool> flag{false};
    return flag;
}

inline void OnSignal(int) { SignalQuit().store(true); }

class SignalQuitSystem : public Engine::ISystem {
public:
    const char* SystemName() const override { return "SignalQuit"; }
    void OnInput() override {
        if (SignalQuit().load()) Engine::Application::Quit();
    }
};

// The remote configuration announces that its values are ready on the main
// thread, from the frame: listeners registered at any time hear it once.
class RemoteConfigDispatchSystem : public Engine::ISystem {
public:
    const char* SystemName() const override { return "RemoteConfigDispatch"; }
    void OnInput() override { RemoteConfig::GetInstance().DispatchPendingNotifications(); }
};

// The process-wide game services for one run, started once the data folder is
// known and stopped when the run ends (the same way on every path out).
class GameServices {
public:
    GameServices() {
        Quillon::Start();
        // The profile is read now, before anything could save over it: a damaged
        // file is set aside here and the game goes on with a fresh profile.
        LocalPrefs::Data();
        Engine::Systems::Register(&dispatch_);
    }
    /// Reads the remote values (the file given, else remote-config.json in the data
    /// folder). Done once the scene stands, as a fetch from a server would arrive:
    /// the scene starts on defaults and hears the notification in its first frame.
    void LoadRemoteConfig(const std::optional<std::string>& file) {
        RemoteConfig& remote = RemoteConfig::GetInstance();
        if (file) remote.LoadFromFile(*file);
        else remote.LoadDefaultFile();
    }
    ~GameServices() {
        Engine::Systems::Unregister(&dispatch_);
        LocalPrefs::Unload();
        Quillon::Stop();
    }
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

private:
    RemoteConfigDispatchSystem dispatch_;
};

} // namespace Detail

/// Parses the command line: the options, or the exit status when the program
/// ends here (0 after --help or --version, 2 after a usage error).
inline std::variant<ProgramOptions, int> ParseOptions(int argc, const char* const* argv, std::ostream& out,
                                                      std::ostream& err) {
    CLI::App app("", "evade");
    Detail::CliValues v;
    Detail::BuildCli(app, v);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion&) {
        out << "evade " << EVADE_VERSION << "\n";
        return kExitOk;
    } catch (const CLI::Success&) {   // --help
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        return Detail::UsageError(app, e.what(), err);
    }

    ProgramOptions options;
    options.headless = v.headless;
    options.quiet = v.quiet;
    const bool dataDirGiven = app.count("--data-dir") || v.show->count("--data-dir") ||
                              v.exportTo->count("--data-dir") || v.importFrom->count("--data-dir");
    if (dataDirGiven) {
        if (v.dataDir.empty()) return Detail::UsageError(app, "--data-dir: the folder name is empty", err);
        options.dataDir = v.dataDir;
    }
    if (*v.profile) {
        options.profile = *v.show ? ProfileAction::Show : *v.exportTo ? ProfileAction::Export : ProfileAction::Import;
        options.profileFile = v.profileFile;
        if (options.profile != ProfileAction::Show && v.profileFile.empty())
            return Detail::UsageError(app, "FILE: the file name is empty", err);
        // The options of a game run mean nothing to a profile command; better said than ignored.
        for (const char* playing : {"--seed", "--headless", "--frames", "--remote-config", "--screenshot", "--ads",
                                    "--level", "--scene", "--autoplay", "--levels", "--screenshot-when"})
            if (app.count(playing))
                return Detail::UsageError(app, std::string(playing) + " is for playing; `evade profile` does not take it",
                                          err);
        return options;
    }
    if (app.count("--remote-config")) {
        if (v.remoteConfig.empty()) return Detail::UsageError(app, "--remote-config: the file name is empty", err);
        options.remoteConfig = v.remoteConfig;
    }
    if (app.count("--seed")) {
        options.seed = Detail::ParseWholeNumber(v.seed);
        if (!options.seed)
            return Detail::UsageError(app, "--seed: expected a whole number of 0 or more, got '" + v.seed + "'", err);
    }
    if (app.count("--frames")) {
        options.frames = Detail::ParseWholeNumber(v.frames);
        if (!options.frames)
            return Detail::UsageError(app, "--frames: expected a whole number of 0 or more, got '" + v.frames + "'",
                                      err);
    }
    if (app.count("--screenshot")) {
        if (v.screenshot.empty()) return Detail::UsageError(app, "--screenshot: the file name is empty", err);
        if (!WindowFrontEnd()) return Detail::UsageError(app, "--screenshot: this build has no renderer", err);
        options.screenshot = v.screenshot;
    }
    if (app.count("--scene")) {
        // The name becomes a path under data/scenes: letters, digits, '_' and '-' only,
        // so a command line can never reach a file outside the scenes.
        const bool plain = !v.scene.empty() && std::all_of(v.scene.begin(), v.scene.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        });
        if (!plain)
            return Detail::UsageError(app, "--scene: expected a scene name of letters, digits, '_' or '-', got '" +
                                               v.scene + "'", err);
        options.scene = v.scene;
    }
    if (app.count("--ads")) {
        options.ads = AdScriptFromText(v.ads);
        if (!options.ads)
            return Detail::UsageError(app, "--ads: expected watch, skip, fail or none, got '" + v.ads + "'", err);
    }
    if (app.count("--level")) {
        const std::optional<uint64_t> level = Detail::ParseWholeNumber(v.level);
        if (!level || *level < 1 || *level > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return Detail::UsageError(app, "--level: expected a level number of 1 or more, got '" + v.level + "'",
                                      err);
        options.level = static_cast<int>(*level);
    }
    if (app.count("--autoplay")) {
        const std::string name = v.autoplay.empty() ? "skilled" : v.autoplay;
        options.autoplay = AutoplayPolicyFromName(name);
        if (!options.autoplay)
            return Detail::UsageError(app, "--autoplay: expected skilled, idle or random, got '" + v.autoplay + "'",
                                      err);
        if (app.count("--scene") && options.scene != kGameScene)
            return Detail::UsageError(app, "--autoplay plays the game scene; it does not take --scene", err);
        if (app.count("--frames"))
            return Detail::UsageError(app, "--autoplay runs until its levels are played; it does not take --frames",
                                      err);
    }
    if (app.count("--levels")) {
        if (!options.autoplay) return Detail::UsageError(app, "--levels is for --autoplay", err);
        const std::optional<uint64_t> levels = Detail::ParseWholeNumber(v.levels);
        if (!levels || *levels < 1 || *levels > 100000)
            return Detail::UsageError(app, "--levels: expected a number of levels from 1 to 100000, got '" +
                                               v.levels + "'", err);
        options.levels = static_cast<int>(*levels);
    }
    if (app.count("--screenshot-when")) {
        if (!options.autoplay || !options.screenshot)
            return Detail::UsageError(app, "--screenshot-when needs --autoplay and --screenshot FILE", err);
        options.screenshotWhen = AutoplayMomentFromName(v.screenshotWhen);
        if (!options.screenshotWhen)
            return Detail::UsageError(app, "--screenshot-when: expected start, dodge, shooting, failed or success, got '" +
                                               v.screenshotWhen + "'", err);
    }
    return options;
}

/// Starts the game with these options and runs it until it quits.
inline int Run(const ProgramOptions& options, std::ostream& err, std::ostream& out = std::cout) {
    using namespace Engine;
    if (options.quiet) LogSink::Get().SetQuiet(true);

    if (options.dataDir) {
        SetDataFolder(*options.dataDir);
        std::error_code ec;
        if (!std::filesystem::is_directory(DataFolder(), ec)) {
            err << "evade: --data-dir: cannot use '" << *options.dataDir << "' as the data folder\n"
                << "Run with --help for more information.\n";
            return kExitUsage;
        }
    }

    Detail::GameServices services;

    const uint64_t seed = options.seed ? *options.seed : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    SeedAll(seed);

    // Headless frames are exactly 1/60 s of a manual clock, so a run repeats;
    // otherwise the steady clock paces the frames.
    if (options.headless) {
        SetRealClock(std::make_shared<ManualRealClock>());
        Loop::Reset();
        Loop::SetPacing(Pacing::Fixed);
    } else {
        SetRealClock(nullptr);
        Loop::Reset();
        Loop::SetPacing(Pacing::RealTime);
    }
    Loop::SetFrameSeconds(1.0 / 60.0);

    // Ended before the game services, so the last impression reports still reach analytics.jsonl.
    LocalAdNetworkOptions adOptions;
    adOptions.script = options.ads;
    AdServicesScope ads(adOptions);

    std::string error;
    // The layer names and collision matrix come before any scene object takes a
    // layer. Content without a table runs on the built-in layers; a damaged one stops.
    if (Files().Exists(ContentFolder() + "/physics.json") && !PhysicsSettings::LoadProjectTable(&error)) {
        err << "evade: cannot load the physics layer table: " << error << "\n";
        return kExitFailure;
    }
    // As the debug panel's level box does: the record is written, so the run
    // after this one goes on from there.
    if (options.level) Tolvar::Utils::UserPrefs::SetLevelNo(*options.level, false);
    if (!SceneManager::LoadSceneNow(options.scene, &error)) {
        err << "evade: cannot load scene \"" << options.scene << "\": " << error << "\n";
        return kExitFailure;
    }
    LogInfo("evade: seed " + std::to_string(seed) + ", data folder " + DataFolder());
    services.LoadRemoteConfig(options.remoteConfig);

    Detail::SignalQuit().store(false);
    Detail::SignalQuitSystem signalQuit;
    Systems::Register(&signalQuit);
    auto oldInt = std::signal(SIGINT, Detail::OnSignal);
    auto oldTerm = std::signal(SIGTERM, Detail::OnSignal);
    struct Restore {
        Detail::SignalQuitSystem* system;
        void (*oldInt)(int);
        void (*oldTerm)(int);
        ~Restore() {
            Systems::Unregister(system);
            std::signal(SIGINT, oldInt);
            std::signal(SIGTERM, oldTerm);
        }
    } restore{&signalQuit, oldInt, oldTerm};

    std::unique_ptr<AutoplaySession> autoplay;
    if (options.autoplay) {
        AutoplayOptions a;
        a.policy = *options.autoplay;
        a.levels = options.levels;
        a.seed = seed;
        a.screenshotWhen = options.screenshotWhen;
        autoplay = std::make_unique<AutoplaySession>(a, out);
        if (options.screenshotWhen) {
            AutoplaySession* session = autoplay.get();
            ScreenshotMoment() = [session] { return session->MomentReached(); };
        }
    }
    struct ForgetMoment {
        ~ForgetMoment() { ScreenshotMoment() = nullptr; }
    } forgetMoment;

    try {
        // The window (when the renderer is built) drives the frames itself, one per drawn frame.
        uint64_t ran = 0;
        if (WindowFrontEnd() && (!options.headless || options.screenshot)) {
            const int status = WindowFrontEnd()(options, err, ran);
            if (status != kExitOk) return status;
        } else {
            ran = options.frames ? Loop::RunFrames(*options.frames) : Loop::RunUntilQuit();
        }
        // Quit as a player would: the request, then the quit hooks (the save).
        Application::Quit();
        Application::RunQuit();
        LogInfo("evade: quit after " + std::to_string(ran) + " frames");
    } catch (const std::exception& e) {
        err << "evade: stopped by an internal error: " << e.what() << "\n";
        return kExitFailure;
    }
    if (autoplay) {
        if (!autoplay->Error().empty()) {
            err << "evade: --autoplay: " << autoplay->Error() << "\n";
            return kExitFailure;
        }
        if (!Loop::lastSceneLoadError().empty()) {
            err << "evade: --autoplay: a level's scene failed to load: " << Loop::lastSceneLoadError() << "\n";
            return kExitFailure;
        }
        if (!autoplay->Finished()) {
            // Stopped from outside (a signal, the window closed) before the levels were played.
            autoplay->PrintTotals();
            err << "evade: --autoplay: stopped after " << autoplay->Played() << " of " << options.levels
                << " levels\n";
            return kExitFailure;
        }
        autoplay->PrintTotals();
    }
    return kExitOk;
}

inline int Main(int argc, const char* const* argv, std::ostream& out = std::cout, std::ostream& err = std::cerr) {
    auto parsed = ParseOptions(argc, argv, out, err);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const ProgramOptions& options = std::get<ProgramOptions>(parsed);
    if (options.profile != ProfileAction::None) {
        if (options.quiet) Engine::LogSink::Get().SetQuiet(true);
        return RunProfileCommand(options.profile, options.dataDir ? &*options.dataDir : nullptr, options.profileFile,
                                 out, err);
    }
    return Run(options, err, out);
}

} // namespace Evade
