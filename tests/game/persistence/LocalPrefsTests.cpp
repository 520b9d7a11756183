/*
 * Drives the preference store through its typed getters and setters, saves it and reloads it, and
 * checks the values, the exact file contents and the log lines. A value goes from a setter into
 * the store for its type, is written as JSON and enciphered by a save, and comes back through a
 * relaunch. The state is static and getters answer from memory, so a test that wants to prove what
 * reached the disk must relaunch before it reads. Later tests cover what surrounds that path:
 * damaged input, the key setting, the save on quitting and batches that put off writing.
 */
#include "game/persistence/LocalPrefs.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/SaveFixtures.h"

using namespace SaveFixtures;

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The length comes from sizeof because ciphertext may contain zero bytes, which would end a C
// string early. It works only while the fixtures are arrays; for a pointer it would give the size
// of the pointer.
const std::string kEmptyCipher = Bytes(kEmptyProfileCipher, sizeof kEmptyProfileCipher);
const std::string kMadeCipher = Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher);

// The two forms follow one another: the first access writes a readable empty profile, and the
// first enciphered save replaces it, so the plain file must be gone afterwards.
TEST_F(PrefsTest, FirstLaunchWritesThePlainEmptyProfileAndTheFirstSaveTheKnownCiphertext) {
    LocalPrefs::Data();
    EXPECT_EQ(LocalPrefs::CurrentFile(), "PlayerData");
    EXPECT_EQ(ReadRaw(PlainPath()), kEmptyProfileJson);
    EXPECT_FALSE(Exists(EncPath()));

    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    EXPECT_FALSE(Exists(PlainPath()));
    const std::string cipher = ReadRaw(EncPath());
    EXPECT_EQ(cipher.size() % 16, 0u);
    EXPECT_TRUE(SameCipher(cipher, kEmptyCipher));
}

// Starts from ciphertext made outside this code, so an error that encrypting and decrypting share,
// and that a round trip would hide, shows up here.
TEST_F(PrefsTest, AFileMadeWithTheOpensslToolReadsAndWritesBackByteForByte) {
    WriteRaw(EncPath(), kMadeCipher);
    Relaunch();
    // Each default passed below differs from the stored value, so a key that failed to load cannot
    // pass by returning its default.
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 15250);
    EXPECT_EQ(LocalPrefs::GetInt("IdleAmmoLevel", 0), 3);
    EXPECT_EQ(LocalPrefs::GetBool("Sound", true), false);
    EXPECT_EQ(LocalPrefs::GetFloat("MoveSensitivity", 1), 1.5f);
    EXPECT_EQ(LocalPrefs::GetString("SelectedChar", ""), "neo");
    // Equal text, not just equal values: key order, number forms and member order must all survive
    // the load, or the save below would produce other bytes.
    EXPECT_EQ(LocalPrefs::Serialize(), kMadeProfileJson);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    EXPECT_TRUE(SameCipher(ReadRaw(EncPath()), kMadeCipher));
}

TEST_F(PrefsTest, EveryStoreSurvivesARelaunch) {
    // Puts together what JSON has to escape (quotes, a backslash, a newline, a tab, a control
    // byte) with a slash and a three-byte UTF-8 character.
    const std::string tricky = "say \"hi\"\\\nline two \xE4\x95\xA1 /\t\x01";
    LocalPrefs::SetBool("b", true);
    LocalPrefs::SetInt("min", INT32_MIN);
    LocalPrefs::SetInt("max", INT32_MAX);
    // Values that lose something in careless conversion: 1e-40 is subnormal, 3.4028235e38 is the
    // largest float, -0.0 has a sign to lose, and 16777217 has no float of its own and is already
    // 16777216 here.
    const float floats[] = {0.1f, 1.0f / 3.0f, 1e-40f, 3.4028235e38f, -0.0f, 16777217.0f, 1.15f};
    for (size_t i = 0; i < std::size(floats); ++i) LocalPrefs::SetFloat("f" + std::to_string(i), floats[i]);
    LocalPrefs::SetVector2("v2", {0.5f, -2.25f});
    LocalPrefs::SetVector3("v3", {1, 2, 3.3f});
    LocalPrefs::SetVector4("v4", {-1, 0.7f, 1e10f, 4});
    LocalPrefs::SetString("s", tricky);
    LocalPrefs::SetString("\xE4\x95\xA1 key \"q\"", "");
    LocalPrefs::SetInt("b", 5);  // the same key in another store is independent
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string before = LocalPrefs::Serialize();

    Relaunch();
    EXPECT_EQ(LocalPrefs::Serialize(), before);
    EXPECT_EQ(LocalPrefs::GetBool("b", false), true);
    EXPECT_EQ(LocalPrefs::GetInt("b", 0), 5);
    EXPECT_EQ(LocalPrefs::GetInt("min", 0), INT32_MIN);
    EXPECT_EQ(LocalPrefs::GetInt("max", 0), INT32_MAX);
    for (size_t i = 0; i < std::size(floats); ++i) {
        const float got = LocalPrefs::GetFloat("f" + std::to_string(i), 99);
        // Compared as bytes because == holds -0.0 and 0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << "float " << i << " reads back bit for bit";
    }
    EXPECT_EQ(LocalPrefs::GetVector2("v2", {}), glm::vec2(0.5f, -2.25f));
    EXPECT_EQ(LocalPrefs::GetVector3("v3", {}), glm::vec3(1, 2, 3.3f));
    EXPECT_EQ(LocalPrefs::GetVector4("v4", {}), glm::vec4(-1, 0.7f, 1e10f, 4));
    EXPECT_EQ(LocalPrefs::GetString("s", ""), tricky);
    // The value under this key is an empty string, the same as a typical default, so only HasKey
    // can tell stored from missing.
    EXPECT_TRUE(LocalPrefs::HasKey("\xE4\x95\xA1 key \"q\""));
    // The shortest form of each float, and the value forms of the file.
    EXPECT_THAT(before, HasSubstr(R"("values":[0.1,0.33333334,1e-40,3.4028235e+38,-0.0,16777216,1.15])"));
    EXPECT_THAT(before, HasSubstr(R"("vector2":{"keys":["v2"],"values":[{"x":0.5,"y":-2.25}]})"));
    EXPECT_THAT(before, HasSubstr(R"({"x":-1,"y":0.7,"z":1e+10,"w":4})"));
}

// A getter also writes: the first read puts 5 in the store, so the later defaults 7 and 9 are
// ignored, the last one even after a relaunch.
TEST_F(PrefsTest, AMissingKeyStoresTheFirstDefaultRead) {
    EXPECT_EQ(LocalPrefs::GetInt("x", 5), 5);
    EXPECT_EQ(LocalPrefs::GetInt("x", 7), 5);
    LocalPrefs::Save("PlayerData", true);
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("x", 9), 5);
}

TEST_F(PrefsTest, KeysAcrossStores) {
    LocalPrefs::SetInt("k", 1);
    LocalPrefs::SetString("k", "one");
    LocalPrefs::SetFloat("only", 2);
    EXPECT_TRUE(LocalPrefs::HasKey("k"));
    EXPECT_TRUE(LocalPrefs::HasKey<std::string>("k"));
    EXPECT_FALSE(LocalPrefs::HasKey<bool>("k"));
    // Without a type argument the rename reaches both stores that hold the key, the int and the
    // string one, as the two reads below show.
    EXPECT_EQ(LocalPrefs::ChangeKey("k", "renamed"), "renamed");
    EXPECT_EQ(LocalPrefs::GetInt("renamed", 0), 1);
    EXPECT_EQ(LocalPrefs::GetString("renamed", ""), "one");
    EXPECT_TRUE(LocalPrefs::RemoveKey("renamed"));
    EXPECT_FALSE(LocalPrefs::HasKey("renamed"));
    EXPECT_FALSE(LocalPrefs::RemoveKey("renamed"));

    LocalPrefs::SetInt("a", 3);
    LocalPrefs::SetInt("b", 3);
    LocalPrefs::SetInt("c", 4);
    EXPECT_EQ(LocalPrefs::ChangeKeyByValue<int>(4, "d"), "d");
    // Both a and b hold 3, but the singular form removes just the first match, a. The plural form
    // below then takes the remaining b.
    EXPECT_TRUE(LocalPrefs::RemoveKeyByValue<int>(3));
    EXPECT_EQ(LocalPrefs::AllKeys<int>(), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(LocalPrefs::RemoveKeysByValue<int>(3));
    // What is left is the entry first stored as c: ChangeKeyByValue found it by its value 4 and
    // changed its key to d.
    EXPECT_EQ(LocalPrefs::AllValues<int>(), std::vector<int>{4});
    EXPECT_EQ(LocalPrefs::KeysCount<float>(), 1u);
    LocalPrefs::ClearAll<float>();
    EXPECT_EQ(LocalPrefs::KeysCount<float>(), 0u);
}

TEST_F(PrefsTest, AStoreEmptiedEntryByEntryIsWrittenWithEmptyArrays) {
    LocalPrefs::SetInt("a", 1);
    LocalPrefs::SetInt("b", 2);
    LocalPrefs::Save("PlayerData", true);
    LocalPrefs::RemoveKey("b");
    LocalPrefs::RemoveKey("a");
    // An emptied store must look the same in the file as one never used, with empty arrays and no
    // trace of the removed keys.
    EXPECT_EQ(LocalPrefs::Serialize(), kEmptyProfileJson);
}

TEST_F(PrefsTest, UnsupportedTypesLogAndReturnTheNeutralResult) {
    Engine::LogCapture log;
    // The result is zero and not the caller's default of 2.5, so a caller cannot take an
    // unsupported type for a missing key.
    EXPECT_EQ(LocalPrefs::Get<double>("k", 2.5), 0.0);
    EXPECT_EQ(LocalPrefs::Set<double>("k", 2.5), 0.0);
    EXPECT_FALSE(LocalPrefs::HasKey<double>("k"));
    // long is a type of its own even where it has the size of int, so it does not fall back to the
    // int store.
    EXPECT_FALSE(LocalPrefs::RemoveKey<long>("k"));
    EXPECT_EQ(LocalPrefs::ChangeKey<double>("old", "new"), "old");
    EXPECT_EQ(LocalPrefs::KeysCount<double>(), 0u);
    // No list at all, which differs from the empty list of a supported type without entries.
    EXPECT_FALSE(LocalPrefs::AllKeys<double>().has_value());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs: Trying to Get not supported type (double)"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs: Trying to Set not supported type (double)"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs HasKey<T>: Type \"double\" is not supported."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs RemoveKey<T>: Type \"long\" is not supported."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs ChangeKey: Type \"double\" is not supported."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs KeysCount: Type \"double\" is not supported."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs GetAllKeys: Type \"double\" is not supported."));
}

TEST_F(PrefsTest, TheMarkerInANameAddressesTheSamePair) {
    LocalPrefs::SetInt("Money", 42);
    // The literal is split because a hex escape takes in all hex digits that follow: the D and a
    // of Data would be read as part of \xA1. The marker is dropped wherever it stands in the name,
    // so this saves to the usual pair of files.
    ASSERT_TRUE(LocalPrefs::Save("Player\xE4\x95\xA1" "Data\xE4\x95\xA1", true));
    EXPECT_TRUE(Exists(EncPath()));
    EXPECT_FALSE(Exists(PlainPath()));
    Relaunch();
    LocalPrefs::Load("PlayerData\xE4\x95\xA1", true);
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 42);
    EXPECT_EQ(LocalPrefs::CurrentFile(), "PlayerData");
}

TEST_F(PrefsTest, NonFiniteFloatsAreNeverStored) {
    Engine::LogCapture log;
    LocalPrefs::SetFloat("f", 1.5f);
    LocalPrefs::SetFloat("f", std::numeric_limits<float>::infinity());
    // One bad component is enough to refuse the whole vector, so the key does not come into being.
    LocalPrefs::SetVector3("v", {0, std::nanf(""), 0});
    EXPECT_EQ(LocalPrefs::GetFloat("f", 0), 1.5f);
    EXPECT_FALSE(LocalPrefs::HasKey("v"));
    // One line for the infinite float and one for the vector. JSON has no form for such numbers,
    // so they are stopped at the setter and the earlier 1.5 stays.
    EXPECT_EQ(log.Count("not a finite number"), 2u);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetFloat("f", 0), 1.5f);
}

TEST_F(PrefsTest, UnequalArraysAndDuplicateKeysLoadWhatPairsUpWithWarnings) {
    // Pairs are made by position. The ints give a=1, b=2, a=3 and leave c without a value; among
    // the floats "bad" is no number and 1e300 is beyond the float range; the first bool has a
    // number for a key.
    WriteRaw(PlainPath(), R"({"enableEncryption":true,"autoSaveOnQuit":true,
        "ints":{"keys":["a","b","a","c"],"values":[1,2,3]},
        "strings":{"keys":["s"],"values":["x","y"]},
        "floats":{"keys":["f","g","h"],"values":[1.5,"bad",1e300]},
        "bools":{"keys":[7,"t"],"values":[true,true]}})");
    Engine::LogCapture log;
    Relaunch();
    // The second a replaces the value but keeps the place of the first, so the order is still a,
    // b.
    EXPECT_EQ(LocalPrefs::AllKeys<int>(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LocalPrefs::GetInt("a", 0), 3) << "the later duplicate wins";
    EXPECT_EQ(LocalPrefs::GetString("s", ""), "x");
    EXPECT_EQ(LocalPrefs::AllKeys<float>(), std::vector<std::string>{"f"});
    EXPECT_EQ(LocalPrefs::AllKeys<bool>(), std::vector<std::string>{"t"});
    const std::string file = PlainPath();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, file + ": ints has 4 keys and 3 values"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, file + ": ints names 1 key(s) more than once"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, file + ": strings has 1 keys and 2 values"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "2 entries of floats could not be read and were skipped (first: floats.values[1])"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "1 entry of bools could not be read and was skipped (first: bools.keys[0])"));
}

TEST_F(PrefsTest, AReaderFillsThePresentMembersAndIgnoresUnknownOnes) {
    LocalPrefs::SetInt("kept", 1);
    LocalPrefs::SetString("replaced", "old");
    WriteRaw(PlainPath(), R"({"strings":{"keys":["new"],"values":[null]},"unknown":[1,2],"autoSaveOnQuit":false})");
    // Load reads into the data already in memory. The file has no ints, so kept stays; it does
    // have strings, and these replace the old store as a whole rather than being merged into it.
    LocalPrefs::Load("PlayerData", false);
    EXPECT_EQ(LocalPrefs::GetInt("kept", 0), 1);
    EXPECT_FALSE(LocalPrefs::HasKey("replaced"));
    // The null was stored as an empty string. A skipped entry would have returned the default "x".
    EXPECT_EQ(LocalPrefs::GetString("new", "x"), "");
    EXPECT_FALSE(LocalPrefs::Data().autoSaveOnQuit);
    EXPECT_FALSE(LocalPrefs::Data().enableEncryption) << "a plain file without the flag leaves it off";
}

TEST_F(PrefsTest, TheEncryptionKeyIsASettingWhoseDefaultOpensExistingFilesAndIsNeverLogged) {
    const std::string builtIn = "Tp6w!Q2vL$s9Bj4&Xn7Rc1H*m8Kd5G+f";
    EXPECT_EQ(LocalPrefs::EncryptionKey(), builtIn);
    Engine::LogCapture log;

    const std::string other = "0123456789abcdef0123456789ABCDEF";
    Engine::Settings::Get().SetString(LocalPrefs::EncryptionKeySetting, other);
    LocalPrefs::SetInt("Money", 7);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    EXPECT_THAT(Rijndael().Decrypt(ReadRaw(EncPath()), other), HasSubstr(R"("keys":["Money"],"values":[7])"));
    // Deciphering with the wrong key may fail or give noise; either passes, as long as the text
    // does not come out.
    EXPECT_THAT(Rijndael().Decrypt(ReadRaw(EncPath()), builtIn), Not(HasSubstr("Money")))
        << "not made with the built-in key";

    // A key of the wrong length is not padded or cut but passed over for the built-in one, which
    // is why the fixture below still opens.
    Engine::Settings::Get().SetString(LocalPrefs::EncryptionKeySetting, "too short");
    EXPECT_EQ(LocalPrefs::EncryptionKey(), builtIn);
    WriteRaw(EncPath(), kMadeCipher);
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 15250);

    // Looks through the lines of the whole test, after a good key, a rejected one and a load, so
    // that even the message about the rejected setting must not quote its value.
    for (const auto& line : log.Lines()) {
        EXPECT_THAT(line.text, Not(HasSubstr(builtIn))) << line.text;
        EXPECT_THAT(line.text, Not(HasSubstr(other))) << line.text;
        EXPECT_THAT(line.text, Not(HasSubstr("too short"))) << line.text;
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs.EncryptionKey is not 32 bytes long"));
}

TEST_F(PrefsTest, TheQuitHookSavesWhatWasLoadedAndHonoursTheFlag) {
    // Nothing has touched the profile yet, so there is nothing to save. A quit save that loaded
    // the data first would create a file here.
    Engine::Application::RunQuit();
    EXPECT_TRUE(FilesWith("PlayerData").empty()) << "quitting never creates a profile";

    Engine::Application::ResetForTests();
    LocalPrefs::SetFloat("WeaponPercentage", 0.5f);  // a change that does not save by itself
    Engine::Application::RunQuit();
    // The quit save writes the enciphered form, although the first access had written a plain
    // file.
    EXPECT_TRUE(Exists(EncPath()));
    EXPECT_FALSE(Exists(PlainPath()));
    Engine::Application::ResetForTests();
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetFloat("WeaponPercentage", 0), 0.5f);

    // A profile that turns the quit save off is not registered.
    LocalPrefs::Data().autoSaveOnQuit = false;
    // The flag is part of the profile, so it is saved here by hand and takes effect when the next
    // load reads it.
    LocalPrefs::Save("PlayerData", true);
    Relaunch();
    LocalPrefs::SetFloat("WeaponPercentage", 0.75f);
    Engine::Application::RunQuit();
    Engine::Application::ResetForTests();
    Relaunch();
    // The 0.75 was only in memory at the quit and is gone; 0.5 comes from the last explicit save.
    EXPECT_EQ(LocalPrefs::GetFloat("WeaponPercentage", 0), 0.5f);
}

TEST_F(PrefsTest, ABatchWritesOnceAtItsEnd) {
    // No fault is armed here; this file system serves to count the writes.
    auto fs = std::make_shared<Engine::FaultyFileSystem>();
    Engine::SetFiles(fs);
    // Loads first, so that the empty profile written on a first launch falls before the count is
    // taken.
    LocalPrefs::Data();
    const int before = fs->WritesSeen();
    int finished = 0;
    LocalPrefs::onSaveFinish.Add([&] { ++finished; });
    {
        // Batches nest. The inner one ends in each of the 100 rounds, and if that were enough to
        // write, the count would already have moved before the outer one closes.
        LocalPrefs::SaveBatch outer;
        for (int i = 0; i < 100; ++i) {
            LocalPrefs::SetInt("setting" + std::to_string(i), i);
            LocalPrefs::SaveBatch inner;
            // Inside a batch true means that the save was accepted, not that it is on disk; the
            // write waits for the outermost batch to end.
            EXPECT_TRUE(LocalPrefs::Save("PlayerData", true));
        }
        EXPECT_EQ(fs->WritesSeen(), before);
    }
    EXPECT_EQ(fs->WritesSeen(), before + 1);
    // The event follows the write and not the calls: 100 saves, one write, one notice.
    EXPECT_EQ(finished, 1);
    Relaunch();
    // The last setting of the loop is in the file, so the single write took the state at the end
    // of the batch and not that of the first Save.
    EXPECT_EQ(LocalPrefs::GetInt("setting99", 0), 99);
}

} // namespace
