/*
 * Runs the profile tools against real files in a fresh data folder. Show and Export decipher the
 * save and leave it alone. Import takes plain JSON, checks it, keeps a copy of the save it
 * replaces and writes the new one enciphered. The tests compare raw bytes before and after, so a
 * tool that rewrites, moves or adds a file when it should not is noticed even if its message is
 * right.
 */
#include "game/persistence/ProfileTools.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/SaveFixtures.h"

using namespace SaveFixtures;

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using ProfileToolsTest = PrefsTest;

TEST_F(ProfileToolsTest, ShowAndExportAFileMadeWithTheOpensslTool) {
    // The length is passed along because ciphertext can contain zero bytes, where a plain C string
    // would end.
    const std::string cipher = Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher);
    WriteRaw(EncPath(), cipher);
    auto shown = ProfileTools::Show();
    ASSERT_TRUE(shown.ok) << shown.message;
    // The line break and six spaces inside the expected text pin the indented layout as well as
    // the order of the keys.
    EXPECT_THAT(shown.message, HasSubstr("\"Money\",\n      \"IdleAmmoLevel\"")) << shown.message;
    EXPECT_THAT(shown.message, HasSubstr("15250"));
    EXPECT_THAT(shown.message, HasSubstr("\"fbi_mavi,neo,\""));

    auto exported = ProfileTools::Export(data_.File("out.json"));
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_EQ(ReadRaw(data_.File("out.json")), kMadeProfileJson);
    EXPECT_EQ(ReadRaw(EncPath()), cipher) << "showing and exporting change nothing";
    // One matching file means that neither a backup nor a copy set aside was made along the way.
    EXPECT_EQ(FilesWith("PlayerData").size(), 1u);
}

TEST_F(ProfileToolsTest, ShowReportsAMissingOrDamagedProfileAndTouchesNothing) {
    auto none = ProfileTools::Show();
    EXPECT_FALSE(none.ok);
    EXPECT_THAT(none.message, HasSubstr("There is no profile"));
    EXPECT_TRUE(FilesWith("PlayerData").empty());

    // Eight bytes are less than one cipher block, so this cannot decipher to anything.
    WriteRaw(EncPath(), "damaged!");
    auto damaged = ProfileTools::Show();
    EXPECT_FALSE(damaged.ok);
    EXPECT_THAT(damaged.message, HasSubstr("cannot be read"));
    // Loading the game moves a damaged save aside, as Relaunch does in the durability tests.
    // Looking at it with the tool must leave it in place under its own name.
    EXPECT_EQ(ReadRaw(EncPath()), "damaged!");
    EXPECT_FALSE(ProfileTools::Export(data_.File("out.json")).ok);
}

TEST_F(ProfileToolsTest, ImportKeepsThePreviousSaveAndSavesEnciphered) {
    // Money 5 marks the save that is about to be replaced, so it can be told from the imported
    // profile with its 15250.
    LocalPrefs::SetInt("Money", 5);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string previous = ReadRaw(EncPath());
    LocalPrefs::Unload();

    WriteRaw(data_.File("in.json"), kMadeProfileJson);
    auto result = ProfileTools::Import(data_.File("in.json"));
    ASSERT_TRUE(result.ok) << result.message;
    const auto backups = FilesWith(".backup-");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadRaw(backups[0]), previous);
    // Comparing ciphertext byte for byte works because both sides use the same key and IV. Fresh
    // deletes the two settings for them before each test, so a leftover value cannot change the
    // result.
    EXPECT_TRUE(SameCipher(ReadRaw(EncPath()), Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher)))
        << "the imported profile, enciphered exactly as the openssl tool does";
    // The data is dropped and read again, so the amount must come from the file and not from what
    // the import left in memory.
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 15250);
}

TEST_F(ProfileToolsTest, ImportRefusesWhatIsNoProfile) {
    LocalPrefs::SetInt("Money", 5);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string previous = ReadRaw(EncPath());
    // One text that does not parse, one array, one empty object and one object without a known
    // member all get the same kind of refusal.
    for (const char* text : {"not json", "[1,2]", "{}", "{\"something\":1}"}) {
        WriteRaw(data_.File("in.json"), text);
        auto result = ProfileTools::Import(data_.File("in.json"));
        EXPECT_FALSE(result.ok) << text;
        EXPECT_THAT(result.message, HasSubstr("is not a profile")) << text;
    }
    EXPECT_FALSE(ProfileTools::Import(data_.File("missing.json")).ok);
    EXPECT_EQ(ReadRaw(EncPath()), previous);
    EXPECT_TRUE(FilesWith(".backup-").empty());
}

} // namespace

namespace {

using OrderedJson = nlohmann::ordered_json;

// Import must refuse a profile that is only partly right, because the result would replace the
// player's save. The message has to lead to the bad entry, so each case checks the path, the index
// and the key that it names.
TEST_F(ProfileToolsTest, ImportRefusesAnythingLessThanAWholeProfileAndSaysWhereInOneLine) {
    LocalPrefs::SetInt("Money", 5);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string previous = ReadRaw(EncPath());
    struct Case {
        const char* name;
        // Changes the parsed good profile in place before it is written out for the import.
        std::function<void(OrderedJson&)> damage;
        const char* says;  // the first bad key and why
    };
    // Each case spoils a good profile in one way. The numbers sit just outside what the stores
    // hold: 2147483648 is one more than the largest 32-bit int, and 1e39 is above the largest
    // float, about 3.4e38.
    const Case cases[] = {
        {"a store of the wrong type", [](OrderedJson& j) { j["ints"] = nullptr; }, "\"ints\" is null, not an object"},
        {"the flag alone", [](OrderedJson& j) { j = OrderedJson{{"enableEncryption", true}}; }, "\"autoSaveOnQuit\" is missing"},
        {"a store missing", [](OrderedJson& j) { j.erase("strings"); }, "\"strings\" is missing"},
        {"unequal arrays", [](OrderedJson& j) { j["ints"]["values"].erase(1); }, "\"ints\" has 2 keys but 1 values"},
        {"an int out of range", [](OrderedJson& j) { j["ints"]["values"][1] = 2147483648LL; },
         "ints.values[1] (key \"IdleAmmoLevel\") is out of range"},
        {"a fraction for an int", [](OrderedJson& j) { j["ints"]["values"][1] = 2.5; }, "ints.values[1] (key \"IdleAmmoLevel\") is not a whole number"},
        {"a float out of range", [](OrderedJson& j) { j["floats"]["values"][0] = 1e39; },
         "floats.values[0] (key \"MoveSensitivity\") is out of range for a 32-bit float"},
        {"negative money", [](OrderedJson& j) { j["ints"]["values"][0] = -1; }, "ints.values[0] (key \"Money\") is -1: money cannot be negative"},
        {"a key twice", [](OrderedJson& j) { j["ints"]["keys"][1] = "Money"; }, "ints.keys[1] \"Money\" is there twice"},
        {"a key that is no text", [](OrderedJson& j) { j["bools"]["keys"][0] = 7; }, "bools.keys[0] is number, not text"},
        {"a value of the wrong type", [](OrderedJson& j) { j["bools"]["values"][0] = 1; }, "bools.values[0] (key \"Sound\") is number"},
        {"text as null", [](OrderedJson& j) { j["strings"]["values"][0] = nullptr; }, "strings.values[0] (key \"SelectedChar\") is null"},
        {"a vector short of a component", [](OrderedJson& j) {
             // The JSON library turns a brace list of name and value pairs into an object, so this
             // is one vector with x and y but no z.
             j["vector3"] = {{"keys", {"Spot"}}, {"values", {{{"x", 1}, {"y", 2}}}}};
         }, "vector3.values[0] (key \"Spot\") has 2 members, not 3"},
        {"an unknown member", [](OrderedJson& j) { j["extra"] = 1; }, "unknown member \"extra\""},
        {"a flag of the wrong type", [](OrderedJson& j) { j["enableEncryption"] = "yes"; }, "\"enableEncryption\" is string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing anew for each case keeps the damage of one from carrying over into the next. The
        // ordered JSON type keeps the members in the order of the text.
        OrderedJson profile = OrderedJson::parse(kMadeProfileJson);
        c.damage(profile);
        WriteRaw(data_.File("in.json"), profile.dump());
        auto result = ProfileTools::Import(data_.File("in.json"));
        EXPECT_FALSE(result.ok);
        EXPECT_THAT(result.message, HasSubstr(c.says)) << result.message;
        EXPECT_THAT(result.message, Not(HasSubstr("\n"))) << result.message;
    }
    // Numbers no reader can hold are refused too, not thrown.
    for (const char* text : {R"({"enableEncryption":true,"x":1e400})", R"({"ints":{"keys":["Money"],"values":[1)"
                                                                      R"(00000000000000000000000000000000000000000000000000000000000000000000000000000000)"
                                                                      R"(000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
                                                                      R"(0000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
                                                                      R"(00000000000000000000000000000000000000000000000000000000000000000000000000000000000)"
                                                                      R"(000000]}})"}) {
        // Both texts follow the JSON grammar, but their numbers exceed the largest double, about
        // 1.8e308. The JSON library reports that with another exception than a syntax error, so
        // catching parse errors alone would let it escape.
        WriteRaw(data_.File("in.json"), text);
        auto result = ProfileTools::Import(data_.File("in.json"));
        EXPECT_FALSE(result.ok);
        EXPECT_THAT(result.message, HasSubstr("not JSON")) << result.message;
    }
    EXPECT_EQ(ReadRaw(EncPath()), previous) << "the save's bytes are unchanged";
    // A refused import leaves no backup behind, so repeated bad attempts cannot push older backups
    // out of the limited number that is kept.
    EXPECT_TRUE(FilesWith(".backup-").empty());
    EXPECT_EQ(FilesWith("PlayerData").size(), 1u);
}

// Export writes plain JSON and Import enciphers it again, so equal ciphertext at the end shows
// that no value, key order or spacing was lost on the way.
TEST_F(ProfileToolsTest, AnExportImportsBackUnchanged) {
    const std::string cipher = Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher);
    WriteRaw(EncPath(), cipher);
    ASSERT_TRUE(ProfileTools::Export(data_.File("out.json")).ok);
    auto result = ProfileTools::Import(data_.File("out.json"));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(SameCipher(ReadRaw(EncPath()), cipher));
}

} // namespace
