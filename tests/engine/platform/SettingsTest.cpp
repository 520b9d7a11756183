/*
 * Checks how settings move between memory and settings.json: setters change memory, Save writes
 * the file, and Load reads it back. Bad input on either side (mistyped values, damaged files,
 * failed writes, numbers JSON cannot hold) must cost neither the old file nor the game's defaults.
 * Settings::Get() is one shared object, so the tests that use it load first and clear it at the
 * end; the others build their own.
 */
#include "engine/platform/Settings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace Engine {
namespace {

using Testing::TestDataDir;

// Reads past whatever SetFiles has installed, so a faulty file system cannot colour the check. A
// missing file gives a text that is not JSON, which makes a later parse fail.
std::string ReadFile(const std::string& path) { return RealFileSystem().Read(path).value_or("<missing>"); }

TEST(SettingsTest, SavedValuesSurviveAReload) {
    TestDataDir dir;
    Settings& s = Settings::Get();
    s.Load();
    EXPECT_FALSE(s.HasKey("width"));
    s.SetInt("width", 1280);
    s.SetFloat("volume", 0.7f);
    s.SetBool("muted", true);
    s.SetString("adUnit", "banner-01");
    s.SetInt("gone", 1);
    s.DeleteKey("gone");
    ASSERT_TRUE(s.Save());

    const nlohmann::json onDisk = nlohmann::json::parse(ReadFile(dir.File("settings.json")));
    // Parsing and dumping again removes the file's own layout, and nlohmann sorts the keys. The
    // volume must be stored in its short form: 0.7f simply widened to double would print as
    // 0.699999988079071.
    EXPECT_EQ(onDisk.dump(), R"({"adUnit":"banner-01","muted":true,"volume":0.7,"width":1280})");

    // Clear empties memory only; the Load that follows still finds the saved values on disk.
    s.Clear();
    EXPECT_FALSE(s.HasKey("width"));
    s.Load();
    EXPECT_EQ(s.GetInt("width", 0), 1280);
    EXPECT_EQ(s.GetFloat("volume", 0), 0.7f);
    EXPECT_TRUE(s.GetBool("muted", false));
    EXPECT_EQ(s.GetString("adUnit", ""), "banner-01");
    EXPECT_FALSE(s.HasKey("gone"));
    s.Clear();
}

TEST(SettingsTest, GettersGiveTheDefaultForMissingOrMistypedValues) {
    TestDataDir dir;
    ASSERT_TRUE(Files().WriteAtomic(dir.File("settings.json"), R"({
        "text": "5", "number": 5, "negative": -3, "fraction": 2.5, "flag": true,
        "huge": 1e20, "beyondFloat": 1e300, "tooBigForInt": 3000000000, "nothing": null, "list": [1], "object": {"a": 1}
    })"));
    Settings& s = Settings::Get();
    s.Load();

    EXPECT_EQ(s.GetInt("number", -1), 5);
    EXPECT_EQ(s.GetInt("negative", -1), -3);
    EXPECT_EQ(s.GetFloat("number", -1), 5.0f);  // an integer is a fine float
    EXPECT_EQ(s.GetFloat("fraction", -1), 2.5f);
    EXPECT_TRUE(s.GetBool("flag", false));
    EXPECT_EQ(s.GetString("text", "d"), "5");

    // An int must be a whole number within range: 2.5 is not cut to 2, 3000000000 is above INT_MAX
    // (2147483647), and the text "5" is not converted.
    for (const char* key : {"missing", "text", "fraction", "flag", "huge", "tooBigForInt", "nothing", "list", "object"})
        EXPECT_EQ(s.GetInt(key, -1), -1) << key;
    // 1e300 is past the largest float, about 3.4e38, and gives the default instead of infinity.
    // 1e20 does fit, so "huge" is not in this list.
    for (const char* key : {"missing", "text", "flag", "beyondFloat", "nothing", "list"})
        EXPECT_EQ(s.GetFloat(key, -1), -1.0f) << key;
    for (const char* key : {"missing", "text", "number", "nothing", "object"})
        EXPECT_TRUE(s.GetBool(key, true)) << key;
    for (const char* key : {"missing", "number", "flag", "nothing", "list"})
        EXPECT_EQ(s.GetString(key, "d"), "d") << key;
    // A null counts as a present key, although all four getters answer with their default for it.
    EXPECT_TRUE(s.HasKey("nothing"));
    s.Clear();
}

struct DamagedCase {
    const char* name;
    const char* contents;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }


class DamagedSettingsTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSettingsTest, WarnsOnceStartsEmptyAndKeepsTheFileUntilSave) {
    TestDataDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(Files().WriteAtomic(path, GetParam().contents));
    Settings& s = Settings::Get();
    {
        // The capture covers the Load alone, so the count of one line is not disturbed by the
        // saving further down.
        LogCapture capture;
        s.Load();
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(capture.Contains(path));
    }
    EXPECT_FALSE(s.HasKey("volume"));
    EXPECT_EQ(s.GetFloat("volume", 0.5f), 0.5f);

    s.SetFloat("volume", 0.25f);
    EXPECT_EQ(ReadFile(path), GetParam().contents);  // setters alone never touch the file
    // Only now are the damaged contents replaced; the next Load has to read 0.25 from a sound
    // file.
    ASSERT_TRUE(s.Save());
    s.Load();
    EXPECT_EQ(s.GetFloat("volume", 0), 0.25f);
    s.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsTest,
    ::testing::Values(DamagedCase{"Truncated", "{\"volume\": 0.8, \"wid"},
                      DamagedCase{"NotJson", "volume=0.8"},
                      DamagedCase{"Empty", ""},
                      DamagedCase{"NotAnObject", "[0.8, 1280]"},
                      DamagedCase{"BinaryGarbage", "\xff\xfe\x00\x01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    TestDataDir dir;
    auto faulty = std::make_shared<FaultyFileSystem>();
    SetFiles(faulty);
    Settings& s = Settings::Get();
    s.Load();
    s.SetInt("width", 800);
    ASSERT_TRUE(s.Save());
    const std::string before = ReadFile(dir.File("settings.json"));

    s.SetInt("width", 1920);
    faulty->Arm(FaultyFileSystem::Fault::ShortWrite, 1, 4);
    LogCapture capture;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, dir.File("settings.json")));
    EXPECT_EQ(ReadFile(dir.File("settings.json")), before);
    EXPECT_EQ(s.GetInt("width", 0), 1920);  // memory keeps the new value for the next try
    // The fault is spent on the first try, so the same call now goes through without setting the
    // value again.
    EXPECT_TRUE(s.Save());
    // The file system is global state: left in place, the faulty one would serve the tests that
    // run later.
    SetFiles(nullptr);
    s.Clear();
}

TEST(SettingsTest, SaveBeforeLoadKeepsWhatIsOnDisk) {
    TestDataDir dir;
    ASSERT_TRUE(Files().WriteAtomic(dir.File("settings.json"), R"({"width": 640})"));
    // A local object is used because the shared one may already have been loaded by another test.
    Settings fresh;  // never loaded, like the first use in a run
    fresh.SetBool("muted", true);
    ASSERT_TRUE(fresh.Save());
    Settings reread;
    reread.Load();
    // Save has to merge: width comes from the old file and muted from memory. Writing memory alone
    // would lose the 640.
    EXPECT_EQ(reread.GetInt("width", 0), 640);
    EXPECT_TRUE(reread.GetBool("muted", false));
}

TEST(SettingsTest, OddValuesDoNotBreakTheFile) {
    TestDataDir dir;
    Settings s;
    s.Load();
    LogCapture capture;
    s.SetFloat("volume", 0.5f);
    s.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("volume", std::numeric_limits<float>::infinity());
    // One line for NaN and one for infinity. JSON has no number for either, so both are refused
    // and 0.5 stays.
    EXPECT_EQ(capture.Count("volume"), 2u);
    EXPECT_EQ(s.GetFloat("volume", 0), 0.5f);
    // 0xC3 opens a two-byte UTF-8 character, but a space follows. nlohmann's dump throws on such
    // text by default, so Save must cope with it; only the key's survival is checked, not the
    // exact text.
    s.SetString("name", std::string("bad \xc3 byte"));
    ASSERT_TRUE(s.Save());
    Settings reread;
    reread.Load();
    EXPECT_EQ(reread.GetFloat("volume", 0), 0.5f);
    EXPECT_TRUE(reread.HasKey("name"));
}

} // namespace
} // namespace Engine
