/*
 * Checks how the settings store loads JSON, converts values for its typed getters, reports bad
 * input and announces that loading has ended. A load takes the whole object or nothing, and a
 * getter falls back to the caller's default when a value is missing or cannot be converted, with
 * one warning per key for the latter. The store is a singleton, so the fixture resets it around
 * each test. Listeners are called from DispatchPendingNotifications once a load has been
 * attempted, whether or not it succeeded.
 */
#include "game/services/RemoteConfig.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace {

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { RemoteConfig::GetInstance().Reset(); }
    void TearDown() override { RemoteConfig::GetInstance().Reset(); }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = data_.File(name);
        // Binary mode keeps control bytes and newlines exactly as given. The temporary stream
        // closes with the statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    RemoteConfig& rc = RemoteConfig::GetInstance();
    Engine::Testing::TestDataDir data_;
};

TEST_F(RemoteConfigTest, EveryGetterReturnsExactlyItsDefaultWithoutARemoteValue) {
    // The first pass has nothing loaded; the second has an object that lacks the key or holds null
    // for it. A null counts as no value.
    for (bool loaded : {false, true}) {
        if (loaded) rc.LoadFromText(R"({"other":1,"nothing":null})", "test");
        EXPECT_EQ(rc.Get("missing", "Dodge Event!"), "Dodge Event!");
        EXPECT_EQ(rc.Get("missing", ""), "");
        EXPECT_EQ(rc.GetInt("missing", -7), -7);
        EXPECT_EQ(rc.GetBool("missing", true), true);
        EXPECT_EQ(rc.GetBool("missing", false), false);
        EXPECT_EQ(rc.GetFloat("nothing", 1.15f), 1.15f);
        EXPECT_FALSE(rc.HasValue("nothing"));
    }
}

TEST_F(RemoteConfigTest, ReadsTheDataFolderFileAndConvertsValues) {
    // Several values are not of the type they are read as. The text "25" reads as an int, "TRUE"
    // and 1 read as true, 18 reads as text, and 2.0 reads as the int 2 because it has no fraction.
    Write(RemoteConfig::DefaultFileName, R"({
        "interstitial_interval": 45, "level_coin_katsayi": 1.05, "banner_toggle": false,
        "matrix_event_name": "Weekend!", "ammo_count": "25", "freeze_feature": "TRUE",
        "checkpoint_mod": 1, "upgrade_cost_katsayi": "1.2", "push_notification_time": 18,
        "rewarded3x_modes": 2.0 })");
    EXPECT_TRUE(rc.LoadDefaultFile());
    EXPECT_EQ(rc.GetInt("interstitial_interval", 30), 45);
    EXPECT_EQ(rc.GetFloat("level_coin_katsayi", 1.03f), 1.05f);
    EXPECT_EQ(rc.GetBool("banner_toggle", true), false);
    EXPECT_EQ(rc.Get("matrix_event_name", "Dodge Event!"), "Weekend!");
    EXPECT_EQ(rc.GetInt("ammo_count", 20), 25);
    EXPECT_EQ(rc.GetBool("freeze_feature", false), true);
    EXPECT_EQ(rc.GetBool("checkpoint_mod", false), true);
    EXPECT_EQ(rc.GetFloat("upgrade_cost_katsayi", 1.05f), 1.2f);
    EXPECT_EQ(rc.Get("push_notification_time", "10"), "18");
    EXPECT_EQ(rc.GetInt("rewarded3x_modes", 0), 2);
    EXPECT_EQ(rc.GetFloat("interstitial_interval", 0), 45.0f);
}

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeWarnsOncePerKeyNamingFileAndKey) {
    std::string path = Write("given.json", R"({"ammo_count":"many","banner_toggle":2,
        "menu_transition_speed":"fast","big":3000000000,"huge":1e300,"list":[1,2],"frac":2.5})");
    Engine::LogCapture log;
    ASSERT_TRUE(rc.LoadFromFile(path));
    struct Case { std::function<bool()> readsDefault; const char* key; };
    // Each value is just outside what its getter accepts: 2 is no bool although 1 is, 3000000000
    // exceeds the int maximum of 2147483647, 1e300 exceeds the float range, and 2.5 has a fraction
    // that an int would lose.
    const Case cases[] = {
        {[&] { return rc.GetInt("ammo_count", 20) == 20; }, "ammo_count"},
        {[&] { return rc.GetBool("banner_toggle", true) == true; }, "banner_toggle"},
        {[&] { return rc.GetFloat("menu_transition_speed", 1.f) == 1.f; }, "menu_transition_speed"},
        {[&] { return rc.GetInt("big", 5) == 5; }, "big"},
        {[&] { return rc.GetFloat("huge", 2.f) == 2.f; }, "huge"},
        {[&] { return rc.Get("list", "x") == "x"; }, "list"},
        {[&] { return rc.GetInt("frac", 1) == 1; }, "frac"},
    };
    for (const Case& c : cases) {
        for (int read = 0; read < 3; ++read) EXPECT_TRUE(c.readsDefault()) << c.key;
        // Searching with the quotes keeps a short key such as big from matching other words in the
        // log.
        const std::string quoted = std::string("\"") + c.key + "\"";
        EXPECT_EQ(log.Count(quoted), 1u) << c.key;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, path + ": the value of " + quoted)) << c.key;
    }
}

// Builds a value inside depth arrays: Nested(2) gives [[1]].
std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

TEST_F(RemoteConfigTest, MalformedOverflowingOrTooDeepFilesWarnOnceAndLeaveDefaults) {
    // 400 digits go far beyond the largest double, about 1.8e308. The same digits in quotes are
    // only a text and must load.
    const std::string longDigits(400, '7');
    const std::string unterminated = "{\"ammo_count\": 25, \"x\": \"" + std::string(1 << 20, 'a');
    struct Case { std::string text; const char* message; };
    // The message is the start of the expected warning; an empty one marks the text that must
    // load. A bad value rejects the file even under a key that is not read.
    // Nested(MaxNestingDepth) is one level too deep because the file's own object counts too.
    const Case cases[] = {
        {"{\"ammo_count\": 25,", "is not valid JSON (parse error at line 1, column "},
        {"[1, 2, 3]", "must hold one JSON object"},
        {"", "is not valid JSON"},
        {"{\"ammo_count\": 25, \"unused_key\": -1e400}", "holds a number too large to read"},
        {"{\"ammo_count\": 25, \"unused_key\": 1e400}", "holds a number too large to read"},
        {"{\"ammo_count\": 25, \"unused_key\": " + longDigits + "}", "holds a number too large to read"},
        {"{\"ammo_count\": 25, \"unused_key\": \"" + longDigits + "\"}", ""},   // a text is fine
        {"{\"ammo_count\": 25, \"boss_fight_onoff\": " + Nested(100000) + "}", "nests arrays or objects more than"},
        {"{\"ammo_count\": 25, \"k\": " + Nested(RemoteConfig::MaxNestingDepth) + "}", "nests arrays or objects"},
        {"{\"ammo_count\": 25, \"k\": \"\x1b[2J\xff\"}", "is not valid JSON"},   // raw control bytes
        {unterminated, "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        rc.Reset();
        std::string path = Write("bad.json", c.text);
        Engine::LogCapture log;
        const bool accepted = *c.message == '\0';
        EXPECT_EQ(rc.LoadFromFile(path), accepted);
        // Texts that name ammo_count give it 25, so reading 20 shows that the good part of a
        // rejected file is not kept.
        EXPECT_EQ(rc.GetInt("ammo_count", 20), accepted ? 25 : 20);
        EXPECT_TRUE(rc.IsLoaded()) << "a broken file still ends the wait for values";
        if (accepted) {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines()[0].text;
        // A search by rfind from position 0 can match only at the start, so this tests the
        // beginning of the line.
        EXPECT_EQ(line.rfind("RemoteConfig: " + path + " " + c.message, 0), 0u) << line;
        EXPECT_NE(line.find("every setting uses its default"), std::string::npos) << line;
        // Matters for the unterminated text of over a million characters, which must not be copied
        // into the log.
        EXPECT_LT(line.size(), path.size() + 300) << "the parser's report quotes only the start of its token";
        for (char ch : line) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "escaped to printable text: " << line;
    }
    rc.Reset();
    Engine::LogCapture log;
    EXPECT_FALSE(rc.LoadFromFile(data_.File("nowhere.json")));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "cannot read " + data_.File("nowhere.json")));
}

TEST_F(RemoteConfigTest, NestingUpToTheLimitLoadsAndReadsAsTheDefault) {
    // The file's object is one level: the value may nest one less.
    const std::string deepest = Nested(RemoteConfig::MaxNestingDepth - 1);
    ASSERT_TRUE(rc.LoadFromText(R"({"boss_fight_onoff": )" + deepest + R"(, "o": {"a": {"b": [2]}}})", "test"));
    Engine::LogCapture log;
    // Deep arrays are valid JSON but no int, so the load succeeds and it is the read that falls
    // back and warns.
    EXPECT_EQ(rc.GetInt("boss_fight_onoff", 0), 0);
    EXPECT_EQ(rc.GetBool("o", true), true);
    ASSERT_EQ(log.Lines().size(), 2u);
    // The long value is quoted from its start, while the small object in the next line fits whole,
    // in compact form.
    EXPECT_NE(log.Lines()[0].text.find("(" + std::string(30, '[')), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[1].text.find(R"(({"a":{"b":[2]}}))"), std::string::npos) << log.Lines()[1].text;
}

TEST_F(RemoteConfigTest, AWarningQuotesAShortEscapedStartOfABadValue) {
    const std::string huge(8u << 20, 'x');
    std::string list;
    // An entry takes 103 bytes with its quotes and comma, so the list is about 10 MB of JSON.
    for (int i = 0; i < 100000; ++i) list += (i ? ",\"" : "\"") + std::string(100, 'y') + "\"";
    // The raw string leaves the escapes to the JSON parser, so the stored value holds a real
    // escape character and a real newline. Written unescaped, that newline would start a forged
    // log line.
    ASSERT_TRUE(rc.LoadFromText(R"({"boss_fight_onoff": ")" + huge + R"(", "ammo_count": "\u001b[31m9\nfake line\u00e9",
        "list": [)" + list + "]}", "big.json"));
    Engine::LogCapture log;
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(rc.GetInt("boss_fight_onoff", 0), 0);
        EXPECT_EQ(rc.GetInt("ammo_count", 20), 20);
        EXPECT_EQ(rc.GetFloat("list", 1.5f), 1.5f);
    }
    EXPECT_EQ(rc.Get("boss_fight_onoff", "").size(), huge.size()) << "as a text the value is whole";
    const std::vector<Engine::LogLine> lines = log.Lines();
    // One warning for each of the three keys, in the order they were first read, despite three
    // rounds of reads.
    ASSERT_EQ(lines.size(), 3u);
    for (const Engine::LogLine& l : lines) {
        EXPECT_LT(l.text.size(), 400u) << l.text.substr(0, 400);
        for (char c : l.text) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "escaped to printable text: " << l.text;
    }
    EXPECT_NE(lines[0].text.find("(\"xxxxxxxx"), std::string::npos) << lines[0].text;
    // The shortened quote is followed by the full size of the value, 8388608 bytes.
    EXPECT_NE(lines[0].text.find("...\" (" + std::to_string(huge.size()) + " bytes)"), std::string::npos)
        << lines[0].text;
    EXPECT_NE(lines[1].text.find(R"(("\u001b[31m9\nfake line\u00e9"))"), std::string::npos) << lines[1].text;
    EXPECT_NE(lines[2].text.find(R"((["yyy)"), std::string::npos) << lines[2].text;
}

TEST_F(RemoteConfigTest, NoGetterThrowsWhateverTheValuesType) {
    ASSERT_TRUE(rc.LoadFromText(R"({"obj": {"a": [1, null]}, "arr": [[]], "u64": 18446744073709551615,
        "neg": -9223372036854775808, "tiny": 1e-320, "plusminus": "+-5", "blank": "  ", "empty": "",
        "t": true, "f": -0.0, "one": 1, "nul": [null]})", "odd.json"));
    Engine::LogCapture log;
    struct Case { const char* key; int asInt; bool asBool; float asFloat; const char* asText; };
    // A default of 7, false, 2 or "d" marks a refused conversion. The value u64 is too large for
    // an int but reads as a float, rounded; tiny lies below the smallest float and becomes 0; an
    // empty text is a value of its own, so Get returns it and not the default.
    const Case cases[] = {
        {"obj", 7, false, 2.f, "d"},
        {"arr", 7, false, 2.f, "d"},
        {"u64", 7, false, 1.8446744e19f, "18446744073709551615"},
        {"neg", 7, false, -9.223372e18f, "-9223372036854775808"},
        {"tiny", 7, false, 0.f, "1e-320"},
        {"plusminus", 7, false, 2.f, "+-5"},
        {"blank", 7, false, 2.f, "  "},
        {"empty", 7, false, 2.f, ""},
        {"t", 7, true, 2.f, "true"},
        {"f", 0, false, -0.f, "-0.0"},
        {"one", 1, true, 1.f, "1"},
        {"nul", 7, false, 2.f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The second read takes the path of a key that may already have been warned about, and
        // must give the same answer.
        for (int read = 0; read < 2; ++read) {
            EXPECT_NO_THROW(EXPECT_EQ(rc.GetInt(c.key, 7), c.asInt));
            EXPECT_NO_THROW(EXPECT_EQ(rc.GetBool(c.key, false), c.asBool));
            EXPECT_NO_THROW(EXPECT_EQ(rc.GetFloat(c.key, 2.f), c.asFloat));
            EXPECT_NO_THROW(EXPECT_EQ(rc.Get(c.key, "d"), c.asText));
        }
    }
    // The name given to LoadFromText takes the place of the file path in the warnings.
    for (const Engine::LogLine& l : log.Lines())
        EXPECT_EQ(l.text.rfind("RemoteConfig: odd.json: the value of \"", 0), 0u) << l.text;
}

TEST_F(RemoteConfigTest, LoadedNotificationOncePerListenerOnTheDispatchingThread) {
    std::vector<std::string> calls;
    // Reads a value inside the listener, so the recorded text shows that the values are in place
    // when it is called.
    rc.AddLoadedListener([&] { calls.push_back("early:" + std::to_string(rc.GetInt("k", 0))); });
    rc.DispatchPendingNotifications();
    EXPECT_TRUE(calls.empty()) << "nothing before the values are read";

    rc.LoadFromText(R"({"k":3})", "test");
    EXPECT_TRUE(calls.empty()) << "loading does not call listeners by itself";
    rc.DispatchPendingNotifications();
    rc.DispatchPendingNotifications();
    EXPECT_EQ(calls, std::vector<std::string>{"early:3"});

    // Registering after the load still hears it once; a second load notifies nobody again.
    rc.AddLoadedListener([&] { calls.push_back("late"); });
    rc.LoadFromText(R"({"k":4})", "test");
    rc.DispatchPendingNotifications();
    rc.DispatchPendingNotifications();
    // The early listener stays at 3: it was told of the first load and does not hear of the
    // second.
    EXPECT_EQ(calls, (std::vector<std::string>{"early:3", "late"}));
}

TEST_F(RemoteConfigTest, AListenerMayRegisterAnotherAndRemovedOnesAreNotCalled) {
    int inner = 0, removed = 0;
    int id = rc.AddLoadedListener([&] { ++removed; });
    // Registers another listener from inside the dispatch, so the list grows while it is being
    // worked through. The new one is called in that same dispatch, as only one is made here.
    rc.AddLoadedListener([&] { rc.AddLoadedListener([&] { ++inner; }); });
    rc.RemoveLoadedListener(id);
    rc.LoadDefaultFile();  // no file in the data folder: defaults, still announced
    rc.DispatchPendingNotifications();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(removed, 0);
}

} // namespace
