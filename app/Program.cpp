#include "app/Program.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <system_error>

#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdServices.h"
#include "game/services/LocalizationController.h"
#include "game/ui/LevelSetter.h"

namespace Evade {

namespace {

IWindowFrontEnd* gWindow = nullptr;

// --- Signals -----------------------------------------------------------------------------
// Ctrl-C and a terminate signal quit the way the player would, so the save on
// quit still runs. The handler only sets a flag; a system turns it into a quit.

std::atomic<bool> gSignalQuit{false};

void OnSignal(int) { gSignalQuit.store(true); }

class SignalQuitSystem : public Engine::ISystem {
public:
    const char* SystemName() const override { return "SignalQuit"; }
    void OnInput() override {
        if (gSignalQuit.load()) Engine::Application::Quit();
    }
};

class SignalScope {
public:
    SignalScope() {
        gSignalQuit.store(false);
        Engine::Systems::Register(&system_);
        oldInt_ = std::signal(SIGINT, OnSignal);
        oldTerm_ = std::signal(SIGTERM, OnSignal);
    }
    ~SignalScope() {
        Engine::Systems::Unregister(&system_);
        std::signal(SIGINT, oldInt_);
        std::signal(SIGTERM, oldTerm_);
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

private:
    SignalQuitSystem system_;
    void (*oldInt_)(int) = nullptr;
    void (*oldTerm_)(int) = nullptr;
};

// --- The log -----------------------------------------------------------------------------
// The terminal gets warnings and errors (and, with --verbose, everything); the
// log file in the data folder gets every line. The sink is left as it was found,
// so a process that runs the program twice (the tests) starts each run afresh.

class LogScope {
public:
    explicit LogScope(const ProgramOptions& options) {
        Engine::LogSink::Get().SetStderrLevel(options.verbose ? Engine::LogLevel::Info : Engine::LogLevel::Warning);
    }
    ~LogScope() {
        Engine::LogSink& sink = Engine::LogSink::Get();
        sink.SetFile("");
        sink.SetStderrLevel(Engine::LogLevel::Info);
        sink.SetQuiet(false);
    }
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

    /// This run's lines go to the log file from now on; the last run's file is kept as the previous one.
    static void OpenFile() {
        std::error_code ec;
        std::filesystem::rename(Engine::DataPath(kLogFile), Engine::DataPath(kPreviousLogFile), ec);
        Engine::LogSink::Get().SetFile(Engine::DataPath(kLogFile));
    }
};

// --- Start-up ----------------------------------------------------------------------------

bool UsesWindow(const ProgramOptions& options) { return gWindow && (!options.headless || options.screenshot); }

/// The data folder, made ready before anything is written there; 0, or the exit status.
int PrepareDataFolder(const ProgramOptions& options, std::ostream& err) {
    const std::string folder = options.dataDir ? *options.dataDir : Engine::DataFolderPath();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        err << "evade: cannot use '" << folder << "' as the data folder: it is a file, not a folder\n";
        return kExitUsage;
    }
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        err << "evade: cannot create the data folder '" << folder << "': " << ec.message() << "\n";
        return kExitUsage;
    }
    Engine::SetDataFolder(folder);
    return kExitOk;
}

uint64_t SeedOf(const ProgramOptions& options) {
    return options.seed ? *options.seed : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
}

/// Headless frames are exactly 1/60 s of a manual clock, so a run repeats; a
/// screenshot's frames are 1/60 s too, so its picture repeats; otherwise the
/// real clock paces the frames.
void StartClock(const ProgramOptions& options) {
    using namespace Engine;
    SetRealClock(options.headless ? std::make_shared<ManualRealClock>() : nullptr);
    Loop::Reset();
    Loop::SetPacing(options.headless || options.screenshot ? Pacing::Fixed : Pacing::RealTime);
    Loop::SetFrameSeconds(1.0 / 60.0);
}

/// The layer table and the scene; 0, or the exit status (said on `err`).
int LoadContent(const ProgramOptions& options, std::ostream& err) {
    using namespace Engine;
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
    if (options.language) LocalizationController::ChooseForRun(*options.language);
    if (options.debugPanel) {
        // The panel outlives the scenes its buttons reload.
        GameObject* panel = GameObject::Create("LevelSetter");
        panel->AddComponent<LevelSetter>();
        DontDestroyOnLoad(panel);
    }
    if (!SceneManager::LoadSceneNow(options.scene, &error)) {
        err << "evade: cannot load scene \"" << options.scene << "\": " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

std::unique_ptr<AutoplaySession> StartAutoplay(const ProgramOptions& options, uint64_t seed, std::ostream& out) {
    if (!options.autoplay) return nullptr;
    AutoplayOptions a;
    a.policy = *options.autoplay;
    a.levels = options.levels;
    a.seed = seed;
    a.screenshotWhen = options.screenshotWhen;
    return std::make_unique<AutoplaySession>(a, out);
}

// --- The run -----------------------------------------------------------------------------

/// The frames, in the window or headless, then the player's quit (the save). 0, or the window's failure.
int RunFrames(const ProgramOptions& options, AutoplaySession* autoplay, std::ostream& err) {
    uint64_t ran = 0;
    if (UsesWindow(options)) {
        std::function<bool()> moment;
        if (autoplay && options.screenshotWhen) moment = [autoplay] { return autoplay->MomentReached(); };
        const int status = gWindow->Run(options, moment, err, ran);
        if (status != kExitOk) return status;
    } else {
        ran = options.frames ? Engine::Loop::RunFrames(*options.frames) : Engine::Loop::RunUntilQuit();
    }
    // Quit as a player would: the request, then the quit hooks (the save).
    Engine::Application::Quit();
    Engine::Application::RunQuit();
    Engine::LogInfo("evade: quit after " + std::to_string(ran) + " frames");
    return kExitOk;
}

int AutoplayOutcome(const ProgramOptions& options, AutoplaySession& autoplay, std::ostream& err) {
    if (!autoplay.Error().empty()) {
        err << "evade: --autoplay: " << autoplay.Error() << "\n";
        return kExitFailure;
    }
    if (!Engine::Loop::lastSceneLoadError().empty()) {
        err << "evade: --autoplay: a level's scene failed to load: " << Engine::Loop::lastSceneLoadError() << "\n";
        return kExitFailure;
    }
    autoplay.PrintTotals();
    if (!autoplay.Finished()) {
        // Stopped from outside (a signal, the window closed) before the levels were played.
        err << "evade: --autoplay: stopped after " << autoplay.Played() << " of " << options.levels << " levels\n";
        return kExitFailure;
    }
    return kExitOk;
}

/// One error line for an exception that escaped, and the save on quit when the
/// services that hold the profile still stand.
int Stopped(const char* what, std::ostream& err, bool save) {
    err << "evade: stopped by an internal error: " << what << "\n" << std::flush;
    if (!save) return kExitFailure;
    try {
        Engine::Application::Quit();
        Engine::Application::RunQuit();
    } catch (const std::exception& e) {
        Engine::LogError(std::string("evade: the save on quit failed too: ") + e.what());
    } catch (...) {
        Engine::LogError("evade: the save on quit failed too");
    }
    return kExitFailure;
}

/// Runs `body`; an exception that escapes it is one error line and an exit of 1.
template <class Body> int Guarded(Body&& body, std::ostream& err, bool save) {
    try {
        return body();
    } catch (const std::exception& e) {
        return Stopped(e.what(), err, save);
    } catch (...) {
        return Stopped("an unknown exception", err, save);
    }
}

/// The game with its services up: from the scene to the quit.
int Play(const ProgramOptions& options, Detail::GameServices& services, std::ostream& err, std::ostream& out) {
    const uint64_t seed = SeedOf(options);
    Engine::SeedAll(seed);
    StartClock(options);
    // Ended before the game services, so the last impression reports still reach analytics.jsonl.
    LocalAdNetworkOptions adOptions;
    adOptions.script = options.ads;
    AdServicesScope ads(adOptions);
    if (const int status = LoadContent(options, err)) return status;
    Engine::LogInfo("evade: seed " + std::to_string(seed) + ", data folder " + Engine::DataFolder());
    if (UsesWindow(options) && !options.screenshot && !options.quiet)
        err << "evade: your progress is saved in " << Engine::DataFolder() << "; the log is in "
            << Engine::DataPath(kLogFile) << "\n";
    services.LoadRemoteConfig(options.remoteConfig);
    SignalScope signals;
    const std::unique_ptr<AutoplaySession> autoplay = StartAutoplay(options, seed, out);
    if (const int status = RunFrames(options, autoplay.get(), err)) return status;
    return autoplay ? AutoplayOutcome(options, *autoplay, err) : kExitOk;
}

} // namespace

IWindowFrontEnd* WindowFrontEnd() { return gWindow; }
void SetWindowFrontEnd(IWindowFrontEnd* frontEnd) { gWindow = frontEnd; }

int Run(const ProgramOptions& options, std::ostream& err, std::ostream& out) {
    LogScope log(options);
    // Nothing to show the game on: said before anything is written anywhere.
    if (UsesWindow(options))
        if (const int status = gWindow->Check(options, err)) return status;
    if (const int status = PrepareDataFolder(options, err)) return status;
    LogScope::OpenFile();
    return Guarded(
        [&] {
            Detail::GameServices services;
            return Guarded([&] { return Play(options, services, err, out); }, err, true);
        },
        err, false);
}

int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return Guarded(
        [&] {
            auto parsed = ParseOptions(argc, argv, out, err, gWindow != nullptr);
            if (const int* status = std::get_if<int>(&parsed)) return *status;
            const ProgramOptions& options = std::get<ProgramOptions>(parsed);
            if (options.profile == ProfileAction::None) return Run(options, err, out);
            if (options.quiet) Engine::LogSink::Get().SetQuiet(true);
            const int status = RunProfileCommand(options.profile, options.dataDir ? &*options.dataDir : nullptr,
                                                 options.profileFile, out, err);
            Engine::LogSink::Get().SetQuiet(false);
            return status;
        },
        err, false);
}

} // namespace Evade
