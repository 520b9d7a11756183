/*
 * Holds the remote settings table against four things that can drift from it: the Remote enum, the
 * getters called in the source tree, the table printed in the docs, and malformed values in a
 * loaded config. The source check is textual: regular expressions pull getter and key pairs out of
 * a file, and each pair is compared with the type in the table. The bad-value test loads JSON into
 * the shared RemoteConfig instance and reads the settings back, so its fixture resets that
 * instance on both sides.
 */
#include "game/services/RemoteSettingsTable.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/platform/Log.h"
#include "game/services/RemoteConfig.h"

namespace {

namespace fs = std::filesystem;

// parent_path() only strips the last component, so the content directory must be given without a
// trailing slash: "a/content" gives "a", but "a/content/" gives "a/content".
fs::path SourceRoot() { return fs::path(EVADE_DEFAULT_CONTENT_DIR).parent_path(); }

// Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
// string, not an error, so callers notice only through what they fail to find in it.
std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The kind of read a getter makes: what the table's type must be for it.
bool Fits(const std::string& getter, RemoteValueType type) {
    // Two spellings reach this point: "Int" comes from a getter's name, "int" from a template
    // argument.
    if (getter == "Int" || getter == "int") return type == RemoteValueType::Int;
    if (getter == "Float" || getter == "float") return type == RemoteValueType::Float;
    if (getter == "Bool" || getter == "bool") return type == RemoteValueType::Bool;
    // Any other getter counts as a text read. Unread matches none of the branches, so a getter for
    // a setting marked Unread is reported as a fault.
    return type == RemoteValueType::Text || type == RemoteValueType::TextList || type == RemoteValueType::NumberList;
}

struct Reader {
    std::string getter, key;
};

// Every read of a remote setting in a source text: the typed getters of the profile
// and the service, and the wrapper tables that expand to them.
std::vector<Reader> ReadersIn(const std::string& text) {
    // The position in this list matters: the loop below treats forms 2 and 4 specially by index,
    // so a new form belongs at the end.
    static const std::vector<std::regex> forms = {
        // Keys are lowercase: a macro's parameter (Remote::RemoteKey) is not a read.
        std::regex(R"(GetRemote(Int|Float|Bool|String)\(\s*Remote::([a-z0-9_]+))"),
        std::regex(R"(GetRemoteQuillon<(int|float|bool|std::string)>\(\s*Remote::([a-z0-9_]+))"),
        std::regex(R"(GetRemoteQuillon\(\s*Remote::([a-z0-9_]+)\s*,\s*())"),   // the text overload
        std::regex(R"(EVADE_REMOTE_WRAPPER\(\w+,\s*\w+,\s*GetRemote(\w+),\s*([a-z0-9_]+))"),
        std::regex(R"(EVADE_ECONOMY_SETTING\(\w+,\s*([a-z0-9_]+)()\s*,)"),
    };
    // Results are grouped by form first and by place in the text second; the order of the faults
    // follows from that.
    std::vector<Reader> readers;
    for (size_t f = 0; f < forms.size(); ++f) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), forms[f]); it != std::sregex_iterator(); ++it) {
            // Forms 2 and 4 capture a key but no type, so the type is supplied here. The captures
            // point into text; pushing them into a Reader copies them, so the result may outlive
            // it.
            const std::smatch& m = *it;
            if (f == 2) readers.push_back({"String", m[1]});
            else if (f == 4) readers.push_back({"Int", m[1]});
            else readers.push_back({m[1], m[2]});
        }
    }
    return readers;
}

std::vector<std::string> Faults(const std::string& text, const std::string& where) {
    std::vector<std::string> faults;
    for (const Reader& r : ReadersIn(text)) {
        const RemoteSetting* s = RemoteSettings::Find(r.key);
        // The null check has to come first, since the type is read through the pointer.
        if (!s) faults.push_back(where + ": " + r.key + " is not in the settings table");
        else if (!Fits(r.getter, s->type)) faults.push_back(where + ": " + r.key + " is read as " + r.getter);
    }
    return faults;
}

TEST(RemoteSettingsTable, HoldsEveryRemoteSettingInOrderAndTheTwoServiceKeys) {
    const auto& all = RemoteSettings::All();
    // Fatal on purpose: the loop below indexes rows up to 123 and must not run on a shorter table.
    ASSERT_EQ(all.size(), 126u);
    for (int i = 0; i < 124; ++i) {
        ASSERT_TRUE(all[i].remote);
        // A row's index must equal its enum value, so inserting a Remote value in the middle means
        // inserting the row at the same place.
        EXPECT_EQ(static_cast<int>(*all[i].remote), i);
        EXPECT_EQ(all[i].key, Tolvar::Core::EnumName(static_cast<Remote>(i)));
        // A setting start-up reads has a default of its type, inside its own range.
        if (all[i].hasStartDefault && all[i].IsNumber()) {
            // std::stod throws on text that does not start with a number, which also fails the
            // test. Both ends of the range are allowed.
            const double d = std::stod(all[i].startDefault);
            EXPECT_TRUE(d >= all[i].min && d <= all[i].max) << all[i].key;
        }
    }
    EXPECT_EQ(RemoteSettings::Find("moveSensitivity")->profileKey, "MoveSensitivity");
    // The profile key may differ from the remote key: here the version suffix is dropped.
    EXPECT_EQ(RemoteSettings::Find("all_weapons_v218")->profileKey, "all_weapons");
    EXPECT_EQ(RemoteSettings::Of(Remote::all_levels_v201).profileKey, "all_levels");
    EXPECT_EQ(RemoteSettings::Of(Remote::freeze_second).type, RemoteValueType::Int);
    EXPECT_EQ(RemoteSettings::Of(Remote::push_notification_header).separator, '_');
}

TEST(RemoteSettingsTable, TheReaderCheckCatchesAReadOfTheWrongType) {
    // One line for each of the five forms. The tree scan walks game, app and core, so the
    // deliberate mistakes in this tests folder are not picked up by it.
    const std::string fixture =
        "FreezeSecondInterval = UserPrefs::GetRemoteFloat(Remote::freeze_second, 10.0f);\n"
        "int a = UserPrefs::GetRemoteQuillon<int>(Remote::boss_fight_onoff, 0);\n"
        "std::string b = UserPrefs::GetRemoteQuillon(Remote::quest_level_popup_text, \"x\");\n"
        "EVADE_REMOTE_WRAPPER(DodgeTimerToggle, int, GetRemoteInt, dodge_timer_toggle, 0)\n"
        "EVADE_ECONOMY_SETTING(Economy_Starting_Money, economy_starting_money, 1000)\n";
    EXPECT_EQ(ReadersIn(fixture).size(), 5u);
    const std::vector<std::string> faults = Faults(fixture, "fixture");
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "fixture: freeze_second is read as Float");
    EXPECT_EQ(faults[1], "fixture: dodge_timer_toggle is read as Int");
}

TEST(RemoteSettingsTable, EveryReaderInTheGameAsksForTheTypeTheTableGives) {
    std::vector<std::string> faults;
    // A scan that matched nothing would report no faults and pass, so one reader known to exist
    // has to turn up.
    bool sawFreezeSecond = false;
    for (const char* folder : {"game", "app", "core"}) {
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = ReadText(entry.path());
            // A cheap filter before five regex passes. Each form contains one of these three
            // pieces of text; a new form that contains none of them would be skipped here
            // unnoticed.
            if (text.find("GetRemote") == std::string::npos && text.find("_SETTING(") == std::string::npos &&
                text.find("_WRAPPER(") == std::string::npos)
                continue;
            for (const Reader& r : ReadersIn(text)) sawFreezeSecond |= r.key == "freeze_second";
            for (std::string& f : Faults(text, fs::relative(entry.path(), SourceRoot()).string()))
                faults.push_back(std::move(f));
        }
    }
    EXPECT_TRUE(sawFreezeSecond) << "the scan found no reader of freeze_second: is it looking in the right place?";
    // Reported one by one at the end, so a single run lists every mismatch.
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(RemoteSettingsTable, TheDocumentCarriesTheTable) {
    const fs::path doc = SourceRoot() / "docs" / "remote-config.md";
    const std::string text = ReadText(doc);
    // The begin marker includes its newline, so the compared text starts on the next line. With
    // CRLF line ends in the document the marker would not be found.
    const std::string begin = "<!-- settings table: begin -->\n", end = "<!-- settings table: end -->";
    const size_t b = text.find(begin), e = text.find(end);
    ASSERT_NE(b, std::string::npos) << doc << " has no settings table markers";
    ASSERT_NE(e, std::string::npos);
    // The end marker must come after the begin marker. With b = 100, e = 500 and a marker of 31
    // characters, this takes 369 characters from position 131.
    const std::string inDoc = text.substr(b + begin.size(), e - b - begin.size());
    const std::string expected = RemoteSettings::MarkdownTable();
    if (inDoc != expected) {
        const fs::path fresh = fs::temp_directory_path() / "remote-config-table.md";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the message points to it.
        std::ofstream(fresh) << expected;
        ADD_FAILURE() << "docs/remote-config.md's settings table differs from the code's; the table as the code "
                         "has it is in " << fresh << " (put it between the markers)";
    }
}

// --- bad values ---------------------------------------------------------------------------------

class RemoteSettingsBadValues : public ::testing::Test {
protected:
    void SetUp() override { RemoteConfig::GetInstance().Reset(); }
    void TearDown() override { RemoteConfig::GetInstance().Reset(); }
    // A member, so it exists before SetUp and outlasts the reset in TearDown.
    Engine::Testing::TestDataDir data_;
};

// Whether a setting of this type takes the value as sound. The service turns numbers
// into text for text settings (a list of one hour reads "18"), so only the containers
// are wrong for a text; numbers must be in range, truth values are 0 or 1.
bool Accepted(const RemoteSetting& s, const std::string& value) {
    if (value == "null") return false;   // no remote value: the default, without a warning
    const bool isContainer = value == "[]" || value == "{}";
    switch (s.type) {
        case RemoteValueType::Int:
        case RemoteValueType::Float:
            // The other values are expected to be refused for every number, so a row whose range
            // admitted -1 would need a change here.
            return value == "0" && s.min <= 0;
        case RemoteValueType::Bool: return value == "0";
        case RemoteValueType::Text:
        case RemoteValueType::TextList: return !isContainer;
        case RemoteValueType::NumberList: return value == "0";
        case RemoteValueType::Unread: return false;
    }
    return false;
}

TEST_F(RemoteSettingsBadValues, EachKeyKeepsItsDefaultWithOneWarningNamingIt) {
    // Each value is raw JSON: the ones with inner quotes arrive as strings, the others as numbers,
    // containers or null.
    for (const std::string value : {"0", "-1", "1e12", "\"NaN\"", "\"text\"", "[]", "{}", "null"}) {
        std::string json = "{";
        for (const RemoteSetting& s : RemoteSettings::All()) json += "\"" + s.key + "\": " + value + ",";
        // Overwrites the comma left after the last entry, which makes the text valid JSON.
        json.back() = '}';
        RemoteConfig& rc = RemoteConfig::GetInstance();
        rc.LoadFromText(json, "bad.json");
        // Started after the load, so only messages from the reads are counted, and afresh for each
        // value.
        Engine::LogCapture log;
        for (const RemoteSetting& s : RemoteSettings::All()) {
            if (s.type == RemoteValueType::Unread) continue;
            SCOPED_TRACE(s.key + " = " + value);
            bool tookDefault = false;
            // Twice: the second read warns no more.
            for (int read = 0; read < 2; ++read) {
                switch (s.type) {
                    // None of the values reads as 12345, so getting it back proves the default was
                    // used. The 0.5 below works the same way.
                    case RemoteValueType::Int: tookDefault = RemoteSettings::ReadInt(s, 12345) == 12345; break;
                    case RemoteValueType::Float: {
                        const float v = RemoteSettings::ReadFloat(s, 0.5f);
                        EXPECT_TRUE(std::isfinite(v));
                        tookDefault = v == 0.5f;
                        break;
                    }
                    // The fallback is true because the one accepted value, 0, reads as false.
                    case RemoteValueType::Bool: tookDefault = RemoteSettings::ReadBool(s, true); break;
                    default: tookDefault = RemoteSettings::ReadText(s, "the default") == "the default"; break;
                }
            }
            const bool accepted = Accepted(s, value);
            EXPECT_EQ(tookDefault, !accepted);
            // The quotes keep a key from matching inside a longer key that starts with it.
            const size_t warnings = log.Count("\"" + s.key + "\"");
            // The condition groups as (accepted || value == "null") ? 0 : 1.
            EXPECT_EQ(warnings, accepted || value == "null" ? 0u : 1u);
        }
    }
}

} // namespace
