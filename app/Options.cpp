/*
 * Turns the command line into a ProgramOptions, or into an exit status when there is nothing to
 * run. CLI11 fills a CliValues with raw text and flags; a chain of checks then converts each value
 * that was given and copies it into the options. A check returns 0 to go on, or the status from
 * UsageError, which has already printed the message and the usage. The `profile` and
 * `notifications` commands branch off before the checks of a game run. Some checks read options
 * that earlier ones have filled, so their order matters.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <ostream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "engine/platform/Clock.h"
#include "engine/ui/Localization.h"

#ifndef EVADE_VERSION
// Used only when the build defines no EVADE_VERSION, so --version still has something to print.
#define EVADE_VERSION "0.0.0"
#endif

namespace Evade {

namespace {

// The whole text must be one decimal number that fits 64 bits. from_chars takes no leading space
// and, for an unsigned type, no sign, so "42" gives 42 while "-1", "+1" and " 7" give nothing.
// "12x" stops at the x, which the comparison of ptr with end catches, and a number too large comes
// back as an error in ec.
std::optional<uint64_t> ParseWholeNumber(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The parser holds references to these fields and writes through them, so the struct must stay in
// place until the parse is over. Numbers and choices are kept as text, which lets the checks below
// quote exactly what was typed. The App pointers are set by BuildCli and belong to the parent app,
// so they are never deleted here and are valid only as long as it lives.
struct CliValues {
    std::string dataDir, seed, frames, remoteConfig, profileFile, level, screenshot, ads, scene, autoplay, levels,
        screenshotWhen, now, notifications, openedFrom;
    std::string recordAudio;
    bool headless = false, quiet = false, verbose = false;
    bool colorSafe = false;
    std::string language;
    bool debugPanel = false;
    CLI::App* profile = nullptr;
    CLI::App* show = nullptr;
    CLI::App* exportTo = nullptr;
    CLI::App* importFrom = nullptr;
    CLI::App* listNotifications = nullptr;
};

// --- Hearing a headless run ----------------------------------------------------------------
void AddRecordAudioOption(CLI::App& app, CliValues& v) {
    app.add_option("--record-audio", v.recordAudio,
                   "With --headless: mix everything the player would hear, at game time, into FILE (a WAV)")
        ->type_name("FILE.wav");
}

int RecordAudioValue(const CLI::App& app, const CliValues& v, ProgramOptions& options, std::ostream& err);

// Only registers the options and their help text. The values are checked later: most by
// PlayValues, --record-audio by RecordAudioValue, and --headless is copied as it is by
// ParseOptions.
void AddPlayOptions(CLI::App& app, CliValues& v) {
    AddRecordAudioOption(app, v);
    app.add_option("--seed", v.seed, "Seed the random sources (a whole number)")->type_name("N");
    app.add_flag("--headless", v.headless, "No window: run the loop as fast as possible at 1/60 s per frame");
    app.add_option("--frames", v.frames, "Run N frames, then quit as a player would")->type_name("N");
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
}

// Colour-safe lines for one run, whatever the profile says.
void AddColourSafeOption(CLI::App& app, CliValues& v) {
    app.add_flag("--color-safe", v.colorSafe,
                 "Colour-safe lines for this run: threatening paths dashed and pulsing, safe ones thin and solid, "
                 "in colours that read under colour blindness (the settings panel stores the same choice)");
}

void AddAutoplayOptions(CLI::App& app, CliValues& v) {
    // expected(0, 1) makes the value optional. A bare --autoplay counts as given but leaves
    // v.autoplay empty, and AutoplayValues then picks the default policy.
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
        ->type_name("start|dodge|shooting|failed|success|replay|claim|gift|boss|offer|tornado|store|matrix|daily|quest|skins|hats|landing");
}

// --- the calendar and notifications ---------------------------------------------------------
int UsageError(const CLI::App& app, const std::string& message, std::ostream& err);

void AddCalendarOptions(CLI::App& app, CliValues& v) {
    app.add_option("--now", v.now,
                   "Start the game's calendar (quest week, Matrix event, daily login, notification dates) at this "
                   "local time; it runs on from there")
        ->type_name("YYYY-MM-DDTHH:MM[:SS]");
    app.add_option("--notifications", v.notifications,
                   "Answer the notification permission request this way for this run (the kept answer is not "
                   "changed)")
        ->type_name("grant|deny");
    app.add_option("--opened-from-notification", v.openedFrom,
                   "Start as if the player opened the game from the notification ID (reported to analytics)")
        ->type_name("ID");
    v.listNotifications = app.add_subcommand("notifications", "List the scheduled notifications in fire order");
    // Writes to the same v.dataDir as the top-level --data-dir, so the folder may stand before or
    // after the command word. The two are separate options with separate counts, which is why
    // ParseOptions asks both.
    v.listNotifications->add_option("--data-dir", v.dataDir, "The data folder that holds notifications.json")
        ->type_name("DIR");
}

// Each option is looked at only when its count says it was given, not when its text is non-empty.
// An empty value is therefore refused with a message instead of passing for an absent option.
int CalendarValues(const CLI::App& app, const CliValues& v, ProgramOptions& options, std::ostream& err) {
    if (app.count("--now")) {
        options.now = ParseLocalMoment(v.now);
        if (!options.now)
            return UsageError(app, "--now: expected a local time YYYY-MM-DDTHH:MM[:SS] that exists, got '" + v.now +
                                       "'", err);
    }
    if (app.count("--notifications")) {
        if (v.notifications != "grant" && v.notifications != "deny")
            return UsageError(app, "--notifications: expected grant or deny, got '" + v.notifications + "'", err);
        // Only the two accepted words reach this line, so false here means deny and nothing else.
        options.notificationsAnswer = v.notifications == "grant";
    }
    if (app.count("--opened-from-notification")) {
        // The limit is compared in 64 bits before the cast to int. Without it an id such as
        // 4294967297 could shrink to 1 and name a different notification. 0 is accepted.
        const std::optional<uint64_t> id = ParseWholeNumber(v.openedFrom);
        if (!id || *id > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return UsageError(app, "--opened-from-notification: expected a notification id, got '" + v.openedFrom +
                                       "'", err);
        options.openedFromNotification = static_cast<int>(*id);
    }
    return 0;
}

void AddLanguageOptions(CLI::App& app, CliValues& v) {
    app.add_option("--language", v.language, "Play in the language CODE (en, es, de, fr, pt-BR, ru, tr, he)")
        ->type_name("CODE");
    app.add_flag("--debug-panel", v.debugPanel,
                 "Put the testers' panel in the game (F2 or two fingers open it); no banner or interstitial then");
}

void AddProfileCommands(CLI::App& app, CliValues& v) {
    v.profile = app.add_subcommand("profile", "Inspect or repair the save file (show, export FILE, import FILE)");
    // None or one. None must get past the parser so that ProfileOptions can answer a bare
    // `profile` with the list of commands, and at most one means that export and import can share
    // v.profileFile without overwriting each other's value.
    v.profile->require_subcommand(0, 1);
    v.show = v.profile->add_subcommand("show", "Print the saved profile, deciphered, as readable JSON");
    v.exportTo = v.profile->add_subcommand("export", "Write the saved profile to FILE as plain compact JSON");
    v.exportTo->add_option("FILE", v.profileFile, "Where to write the profile")->required();
    v.importFrom = v.profile->add_subcommand(
        "import", "Check a plain JSON profile and save it enciphered; the current save is kept as a backup");
    v.importFrom->add_option("FILE", v.profileFile, "The profile to import (as export writes it)")->required();
    // Repeated on each command so that `evade profile show --data-dir DIR` works as well as the
    // option placed before `profile`. They share one string, so a new command that takes the
    // folder must also be added to the dataDirGiven test in ParseOptions.
    for (CLI::App* command : {v.show, v.exportTo, v.importFrom})
        command->add_option("--data-dir", v.dataDir, "The data folder that holds the save file")->type_name("DIR");
    // The command word is checked by hand, so that an unknown one is named (set
    // after the commands, which would take the setting over from it).
    v.profile->allow_extras();
}

void BuildCli(CLI::App& app, CliValues& v) {
    app.description(
        "Evade: run from checkpoint to checkpoint, bend out of the bullets' paths in slow motion, "
        "then aim and fire.\n"
        "Without --headless the game runs paced to real time in a 540x960 window (the phone's screen).");
    // The parser reports this flag by throwing CallForVersion, which ParseOptions catches to print
    // its own line.
    app.set_version_flag("--version", EVADE_VERSION, "Print the version and exit");
    app.add_option("--data-dir", v.dataDir, "Keep the save file, settings and logs in DIR")->type_name("DIR");
    app.add_flag("--quiet", v.quiet, "Only warnings and errors on stderr");
    app.add_flag("--verbose", v.verbose, "The developer's information lines on stderr too (they always go to evade.log)");
    AddPlayOptions(app, v);
    AddAutoplayOptions(app, v);
    AddCalendarOptions(app, v);
    AddColourSafeOption(app, v);
    AddLanguageOptions(app, v);
    AddProfileCommands(app, v);
}

int UsageError(const CLI::App& app, const std::string& message, std::ostream& err) {
    // The usage and the options (of the subcommand given, if any), without the
    // description --help opens with.
    const std::string help = app.help();
    // Everything before this marker is the description and is cut off. If the help text has no
    // such marker it is printed whole, because substr with npos would throw.
    const size_t usage = help.find("Usage:");
    err << "evade: " << message << "\n" << (usage == std::string::npos ? help : help.substr(usage));
    return kExitUsage;
}

/// --language and --debug-panel; 0 when they are good.
int LanguageValues(const CLI::App& app, const CliValues& v, ProgramOptions& options, std::ostream& err) {
    // Copied before the early return, since the flag must take effect in a run that gives no
    // --language.
    options.debugPanel = v.debugPanel;
    if (!app.count("--language")) return 0;
    // The accepted codes come from the localization itself, and so does the list in the error
    // message, so a language added there needs no change in this check. The comparison is exact,
    // case included: "pt-br" does not match "pt-BR".
    const std::vector<std::string> codes = Engine::Localization::Get().Codes();
    if (std::find(codes.begin(), codes.end(), v.language) == codes.end()) {
        std::string known;
        for (const std::string& c : codes) {
            if (!known.empty()) known += ", ";
            known += c;
        }
        return UsageError(app, "--language: expected one of " + known + ", got '" + v.language + "'", err);
    }
    options.language = v.language;
    return 0;
}

/// `--autoplay=` with nothing after it reads as an empty policy, not as the default one.
bool EmptyAutoplayValue(int argc, const char* const* argv) {
    // Looks at the raw arguments because the parsed value cannot tell the two cases apart: both
    // `--autoplay` and `--autoplay=` leave an empty string. Index 0 is the program's name and is
    // skipped. Only the exact text matches, so `--autoplay=idle` does not count.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--autoplay=") return true;
    return false;
}

/// The profile command: its action, or the usage error's status.
std::variant<ProgramOptions, int> ProfileOptions(const CLI::App& app, const CliValues& v, ProgramOptions options,
                                                 std::ostream& err) {
    // An App reads as true once its command was given. `profile shwo` selects none of the three
    // and leaves "shwo" in remaining(), so the message can name it; a bare `profile` leaves
    // nothing there and gets the second message.
    if (!*v.show && !*v.exportTo && !*v.importFrom) {
        const std::vector<std::string> extras = v.profile->remaining();
        if (!extras.empty())
            return UsageError(*v.profile, "profile: unknown command '" + extras.front() +
                                              "' (expected show, export FILE or import FILE)", err);
        return UsageError(*v.profile, "profile: a command is needed: show, export FILE or import FILE", err);
    }
    // allow_extras keeps the parser from refusing stray words at this level, so they have to be
    // refused here even when a valid command was given too.
    if (!v.profile->remaining().empty())
        return UsageError(*v.profile, "profile: unexpected '" + v.profile->remaining().front() + "'", err);
    // The first test has made sure that one of the three commands was given, so the last branch
    // can only be import.
    options.profile = *v.show ? ProfileAction::Show : *v.exportTo ? ProfileAction::Export : ProfileAction::Import;
    options.profileFile = v.profileFile;
    // required() makes sure that FILE is there, but an empty argument ("") still satisfies the
    // parser. Show takes no file, so an empty name is normal for it.
    if (options.profile != ProfileAction::Show && v.profileFile.empty())
        return UsageError(app, "FILE: the file name is empty", err);
    // The options of a game run mean nothing to a profile command; better said than ignored.
    for (const char* playing : {"--seed", "--headless", "--frames", "--remote-config", "--screenshot", "--ads",
                                "--level", "--scene", "--autoplay", "--levels", "--screenshot-when", "--now",
                                "--notifications", "--opened-from-notification", "--language",
                                "--debug-panel", "--color-safe"})
        if (app.count(playing))
            return UsageError(app, std::string(playing) + " is for playing; `evade profile` does not take it", err);
    return options;
}

/// --scene: the name becomes a path under data/scenes, so letters, digits, '_'
/// and '-' only: a command line can never reach a file outside the scenes.
bool PlainSceneName(const std::string& name) {
    // The empty name needs its own test, because all_of is true for an empty range. The cast keeps
    // isalnum defined for bytes above 127, which may be negative as plain char. "Test-1" passes,
    // while "../x" fails at its first dot.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

/// The options of a game run that take a value, checked one by one; 0 when all are good.
int PlayValues(const CLI::App& app, const CliValues& v, ProgramOptions& options, bool canRender, std::ostream& err) {
    if (app.count("--remote-config")) {
        if (v.remoteConfig.empty()) return UsageError(app, "--remote-config: the file name is empty", err);
        options.remoteConfig = v.remoteConfig;
    }
    if (app.count("--seed")) {
        options.seed = ParseWholeNumber(v.seed);
        // Tests whether a number was read, not its value: --seed 0 is a valid seed and passes.
        if (!options.seed)
            return UsageError(app, "--seed: expected a whole number of 0 or more, got '" + v.seed + "'", err);
    }
    if (app.count("--frames")) {
        options.frames = ParseWholeNumber(v.frames);
        // Presence is tested here as well, so --frames 0 is accepted as a count of zero frames.
        if (!options.frames)
            return UsageError(app, "--frames: expected a whole number of 0 or more, got '" + v.frames + "'", err);
    }
    if (app.count("--screenshot")) {
        if (v.screenshot.empty()) return UsageError(app, "--screenshot: the file name is empty", err);
        // The caller says through canRender whether pictures can be drawn. Refusing here ends the
        // program with a usage error before any game starts, and options.screenshot stays unset.
        if (!canRender) return UsageError(app, "--screenshot: this build has no renderer", err);
        options.screenshot = v.screenshot;
    }
    if (app.count("--scene")) {
        if (!PlainSceneName(v.scene))
            return UsageError(app, "--scene: expected a scene name of letters, digits, '_' or '-', got '" + v.scene + "'",
                              err);
        options.scene = v.scene;
    }
    if (app.count("--ads")) {
        options.ads = AdScriptFromText(v.ads);
        if (!options.ads) return UsageError(app, "--ads: expected watch, skip, fail or none, got '" + v.ads + "'", err);
    }
    if (app.count("--level")) {
        const std::optional<uint64_t> level = ParseWholeNumber(v.level);
        // The tests run left to right, so the number is read only when there is one. The accepted
        // range is 1 to the largest int, which keeps the cast below from changing the value.
        if (!level || *level < 1 || *level > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return UsageError(app, "--level: expected a level number of 1 or more, got '" + v.level + "'", err);
        options.level = static_cast<int>(*level);
    }
    return 0;
}

/// --autoplay and the options that go with it; 0 when they are good.
int AutoplayValues(const CLI::App& app, const CliValues& v, ProgramOptions& options, bool emptyPolicy,
                   std::ostream& err) {
    if (app.count("--autoplay")) {
        // The default applies only to a bare --autoplay. With `--autoplay` the text is empty and
        // emptyPolicy is false, so the name is "skilled"; with `--autoplay=` emptyPolicy is true
        // and the empty text itself goes to the lookup; with `--autoplay=idle` the name is "idle".
        const std::string name = v.autoplay.empty() && !emptyPolicy ? "skilled" : v.autoplay;
        options.autoplay = AutoplayPolicyFromName(name);
        if (!options.autoplay)
            return UsageError(app, "--autoplay: expected skilled, idle or random, got '" + v.autoplay + "'", err);
        // options.scene was filled by PlayValues, so that check must run first. Naming the game's
        // own scene is allowed, since it asks for what autoplay does anyway.
        if (app.count("--scene") && options.scene != kGameScene)
            return UsageError(app, "--autoplay plays the game scene; it does not take --scene", err);
        if (app.count("--frames"))
            return UsageError(app, "--autoplay runs until its levels are played; it does not take --frames", err);
    }
    if (app.count("--levels")) {
        // Relies on the block above having set the policy, so the two must stay in this order.
        if (!options.autoplay) return UsageError(app, "--levels is for --autoplay", err);
        const std::optional<uint64_t> levels = ParseWholeNumber(v.levels);
        // Both ends are included, and the upper limit also fits an int, so the cast below keeps
        // the number as typed.
        if (!levels || *levels < 1 || *levels > 100000)
            return UsageError(app, "--levels: expected a number of levels from 1 to 100000, got '" + v.levels + "'",
                              err);
        options.levels = static_cast<int>(*levels);
    }
    if (app.count("--screenshot-when")) {
        // Needs a policy from this function and a file from PlayValues. A moment alone would have
        // no picture to time, and without the bot there is no autoplay run to reach it.
        if (!options.autoplay || !options.screenshot)
            return UsageError(app, "--screenshot-when needs --autoplay and --screenshot FILE", err);
        options.screenshotWhen = AutoplayMomentFromName(v.screenshotWhen);
        if (!options.screenshotWhen)
            return UsageError(app, "--screenshot-when: expected start, dodge, shooting, failed, success, replay, claim, gift, boss, offer or tornado, got '" +
                                       v.screenshotWhen + "'", err);
    }
    return 0;
}

int RecordAudioValue(const CLI::App& app, const CliValues& v, ProgramOptions& options, std::ostream& err) {
    if (!app.count("--record-audio")) return 0;
    if (v.recordAudio.empty()) return UsageError(app, "--record-audio: the file name is empty", err);
    // Reads the flag from the options, so ParseOptions must copy v.headless before it calls this.
    if (!options.headless) return UsageError(app, "--record-audio records a --headless run", err);
    options.recordAudio = v.recordAudio;
    return 0;
}

} // namespace

std::optional<double> ParseLocalMoment(const std::string& text) {
    // Digits exactly where the form has them: "2027-01-02T12:00" or "2027-01-02T12:00:30".
    const std::string form = text.size() == 16 ? "dddd-dd-ddTdd:dd" : "dddd-dd-ddTdd:dd:dd";
    // A text of any length but 16 is measured against the 19-character form, so only those two
    // lengths get past this line. Equal lengths also keep the indexing of `text` in the loop
    // within bounds.
    if (text.size() != form.size()) return std::nullopt;
    for (size_t i = 0; i < form.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        // A 'd' in the form asks for a digit; any other character must match exactly, so the
        // separator has to be a capital T and "2027-1-02T12:00" is refused.
        if (form[i] == 'd' ? !digit : text[i] != form[i]) return std::nullopt;
    }
    // stoi cannot throw here: the loop has proved that these positions hold digits, and four
    // digits at most fit an int. In "2027-01-02T12:00:30", number(5, 2) reads "01" as 1 and
    // number(17, 2) reads 30.
    auto number = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    Engine::DateTime local;
    local.year = number(0, 4);
    local.month = number(5, 2);
    local.day = number(8, 2);
    local.hour = number(11, 2);
    local.minute = number(14, 2);
    local.second = text.size() == 19 ? number(17, 2) : 0;
    // Two digits can still spell month 13, hour 24 or second 60, and these are refused here. The
    // day is tested only from below, because its upper limit depends on the month and year; such a
    // date goes on to LocalTimeToUnix, whose result is returned unchanged.
    if (local.month < 1 || local.month > 12 || local.day < 1 || local.hour > 23 || local.minute > 59 ||
        local.second > 59)
        return std::nullopt;
    return Engine::LocalTimeToUnix(local);
}

// An int in the result means there is nothing to run and the text has already been printed:
// version and help on `out`, errors on `err`. That includes kExitOk, so the caller must ask which
// alternative it holds instead of testing for an error.
std::variant<ProgramOptions, int> ParseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                               bool canRender) {
    CLI::App app("", "evade");
    CliValues v;
    BuildCli(app, v);
    // CLI11 reports --version and --help by exceptions too. CallForVersion derives from Success,
    // and Success from ParseError, so the handlers must run from the most specific to the most
    // general; with ParseError first, --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion&) {
        out << "evade " << EVADE_VERSION << "\n";
        return kExitOk;
    } catch (const CLI::Success&) {   // --help
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        return UsageError(app, e.what(), err);
    }

    ProgramOptions options;
    options.headless = v.headless;
    options.quiet = v.quiet;
    options.verbose = v.verbose;
    options.colorSafe = v.colorSafe;
    if (options.quiet && options.verbose) return UsageError(app, "--quiet and --verbose do not go together", err);
    // --data-dir exists at the top level and on each command that reads the folder, each with its
    // own count. Counting instead of looking at the text lets an empty folder name be refused
    // rather than fall back silently to the default folder.
    const bool dataDirGiven = app.count("--data-dir") || v.listNotifications->count("--data-dir") ||
                              v.show->count("--data-dir") ||
                              v.exportTo->count("--data-dir") || v.importFrom->count("--data-dir");
    if (dataDirGiven) {
        if (v.dataDir.empty()) return UsageError(app, "--data-dir: the folder name is empty", err);
        options.dataDir = v.dataDir;
    }
    // Leaves before the checks of a game run, so a playing option given with `profile` is refused
    // by name there, whatever its value.
    if (*v.profile) return ProfileOptions(app, v, options, err);
    // Listing needs only the folder and the flags copied above, so it returns before the game's
    // values are looked at.
    if (*v.listNotifications) {
        options.listNotifications = true;
        return options;
    }
    // PlayValues comes first because AutoplayValues reads the scene and the screenshot file it
    // stores. Any status but 0 ends the parse at once, so a command line with several mistakes is
    // told only the first one.
    if (const int status = PlayValues(app, v, options, canRender, err)) return status;
    if (const int status = CalendarValues(app, v, options, err)) return status;
    if (const int status = AutoplayValues(app, v, options, EmptyAutoplayValue(argc, argv), err)) return status;
    if (const int status = RecordAudioValue(app, v, options, err)) return status;
    if (const int status = LanguageValues(app, v, options, err)) return status;
    return options;
}

} // namespace Evade
