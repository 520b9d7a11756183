#pragma once
// The evade program: its options, its start-up and its run. Kept in a header so
// that main() stays one line and the end-to-end tests can call the same code in
// their own process, as well as through the built binary.
//
// Exit status: 0 when the game quit normally (or after --help / --version),
// 1 when the game could not start (a scene that fails to load), 2 for a usage
// error (an unknown option or a bad value).
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <variant>

#include <CLI/CLI.hpp>

#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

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
};

namespace Detail {

inline std::optional<uint64_t> ParseWholeNumber(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

inline void BuildCli(CLI::App& app, std::string& dataDir, std::string& seed, bool& headless, std::string& frames,
                     bool& quiet) {
    app.description(
        "Evade: run from checkpoint to checkpoint, bend out of the bullets' paths in slow motion, "
        "then aim and fire.\n"
        "Without --headless the game runs paced to real time; its desktop window comes with the "
        "renderer.");
    app.set_version_flag("--version", EVADE_VERSION, "Print the version and exit");
    app.add_option("--data-dir", dataDir, "Keep the save file, settings and logs in DIR")->type_name("DIR");
    app.add_option("--seed", seed, "Seed the random sources (a whole number)")->type_name("N");
    app.add_flag("--headless", headless, "No window: run the loop as fast as possible at 1/60 s per frame");
    app.add_option("--frames", frames, "Run N frames, then quit as a player would")->type_name("N");
    app.add_flag("--quiet", quiet, "Only warnings and errors on stderr");
}

inline int UsageError(const CLI::App& app, const std::string& message, std::ostream& err) {
    // The usage and the options, without the description --help opens with.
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

} // namespace Detail

/// Parses the command line: the options, or the exit status when the program
/// ends here (0 after --help or --version, 2 after a usage error).
inline std::variant<ProgramOptions, int> ParseOptions(int argc, const char* const* argv, std::ostream& out,
                                                      std::ostream& err) {
    CLI::App app("", "evade");
    std::string dataDir, seed, frames;
    bool headless = false, quiet = false;
    Detail::BuildCli(app, dataDir, seed, headless, frames, quiet);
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
    options.headless = headless;
    options.quiet = quiet;
    if (app.count("--data-dir")) {
        if (dataDir.empty()) return Detail::UsageError(app, "--data-dir: the folder name is empty", err);
        options.dataDir = dataDir;
    }
    if (app.count("--seed")) {
        options.seed = Detail::ParseWholeNumber(seed);
        if (!options.seed)
            return Detail::UsageError(app, "--seed: expected a whole number of 0 or more, got '" + seed + "'", err);
    }
    if (app.count("--frames")) {
        options.frames = Detail::ParseWholeNumber(frames);
        if (!options.frames)
            return Detail::UsageError(app, "--frames: expected a whole number of 0 or more, got '" + frames + "'",
                                      err);
    }
    return options;
}

/// Starts the game with these options and runs it until it quits.
inline int Run(const ProgramOptions& options, std::ostream& err) {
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

    std::string error;
    if (!SceneManager::LoadSceneNow(kGameScene, &error)) {
        err << "evade: cannot load scene \"" << kGameScene << "\": " << error << "\n";
        return kExitFailure;
    }
    LogInfo("evade: seed " + std::to_string(seed) + ", data folder " + DataFolder());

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

    try {
        const uint64_t ran = options.frames ? Loop::RunFrames(*options.frames) : Loop::RunUntilQuit();
        // Quit as a player would: the request, then the quit hooks (the save).
        Application::Quit();
        Application::RunQuit();
        LogInfo("evade: quit after " + std::to_string(ran) + " frames");
    } catch (const std::exception& e) {
        err << "evade: stopped by an internal error: " << e.what() << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

inline int Main(int argc, const char* const* argv, std::ostream& out = std::cout, std::ostream& err = std::cerr) {
    auto parsed = ParseOptions(argc, argv, out, err);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    return Run(std::get<ProgramOptions>(parsed), err);
}

} // namespace Evade
