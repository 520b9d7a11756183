// What loading does with every combination of files it may meet, and what
// survives a save that fails part way or a file that is damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/SaveFixtures.h"

using ::testing::HasSubstr;

namespace {

// The two profiles differ only in Money, so a loaded 100 or 200 tells which of the two files a
// load took.
const std::string kPlainA = R"({"enableEncryption":true,"autoSaveOnQuit":true,"ints":{"keys":["Money"],"values":[100]}})";
const std::string kJsonB = R"({"enableEncryption":true,"autoSaveOnQuit":true,"ints":{"keys":["Money"],"values":[200]}})";
// The length 24 takes in the literal's closing null after its 23 bytes. That is no whole number of
// 16-byte cipher blocks and no JSON either, so these bytes fail under both file names.
const std::string kGarbage = std::string("\x01\x02 this is no profile \xff", 24);

// Uses the key in force at the call and the fixed initial vector, so the same text gives the same
// bytes and a test can compare a file with what it planted.
std::string CipherOf(const std::string& text) {
    return Rijndael::EncryptStringToBytes(text, LocalPrefs::EncryptionKey(), Rijndael::InitVector());
}

/// A disk with no room until `full` is cleared: every durable write fails.
struct NoRoom : Engine::RealFileSystem {
    bool full = true;
    // Refuses before anything reaches the disk, so a failed write leaves no partial file. Nothing
    // else is overridden: reads still see the real folder while the disk counts as full.
    bool WriteAtomic(const std::string& p, const std::string& b) override {
        return full ? false : RealFileSystem::WriteAtomic(p, b);
    }
};

class LoadTest : public PrefsTest {
protected:
    // Empties the disk only. Loaded data stays in LocalPrefs, so a test that wants a fresh start
    // must also call Unload or Relaunch.
    void ClearFolder() {
        for (const auto& e : std::filesystem::directory_iterator(data_.Path())) std::filesystem::remove_all(e.path());
    }
    /// Money of the loaded data, -1 when the key is absent.
    static int Money() { return LocalPrefs::HasKey<int>("Money") ? LocalPrefs::Data().ints.Item("Money") : -1; }
};

// Each row plants up to two files, loads once and checks the value, the files left behind, the
// copies kept aside and the events. When both files are readable the plain one wins whatever form
// is asked for, and the asked form decides which file remains.
TEST_F(LoadTest, DecisionTable) {
    const std::string cipherB = CipherOf(kJsonB);
    struct Row {
        const char* name;
        // An empty optional means the file does not exist, while an empty string is a file of zero
        // bytes. The two end differently: no file gives a fresh profile, a zero-byte file is kept
        // aside as unreadable.
        std::optional<std::string> plain, enc;
        bool encrypt;
        int money;               // -1: nothing loaded
        bool plainAfter, encAfter;
        // In these rows the number of load errors equals the number of unreadable copies, so two
        // damaged files give two of each. The finish event is expected only where ciphertext
        // stands under the plain name.
        int replacedAside, unreadableAside, loadErrors, loadFinishes;
    };
    // Asking for plain does not decipher a lone enciphered file, but asking for encryption does
    // convert a lone plain one. When nothing can be read, neither name is left in use and no empty
    // profile is written in its place, unlike the rows that start with no file.
    const Row rows[] = {
        {"no file", {}, {}, false, -1, true, false, 0, 0, 0, 0},
        {"no file, encrypted", {}, {}, true, -1, false, true, 0, 0, 0, 0},
        {"plain", kPlainA, {}, false, 100, true, false, 0, 0, 0, 0},
        {"plain, asked encrypted", kPlainA, {}, true, 100, false, true, 0, 0, 0, 0},
        {"both, plain asked", kPlainA, cipherB, false, 100, true, false, 1, 0, 0, 0},
        {"both, encrypted asked", kPlainA, cipherB, true, 100, false, true, 1, 0, 0, 0},
        {"ciphertext under the plain name", cipherB, {}, false, 200, true, false, 0, 0, 0, 1},
        {"enciphered", {}, cipherB, false, 200, false, true, 0, 0, 0, 0},
        {"plain JSON under the enciphered name", {}, kPlainA, false, 100, false, true, 0, 0, 0, 0},
        {"empty enciphered file", {}, std::string(), false, -1, false, false, 0, 1, 1, 0},
        {"damaged plain beside a good enciphered", kGarbage, cipherB, false, 200, false, true, 0, 1, 1, 0},
        {"damaged plain alone", kGarbage, {}, false, -1, false, false, 0, 1, 1, 0},
        {"damaged enciphered alone", {}, kGarbage, true, -1, false, false, 0, 1, 1, 0},
        {"both damaged", kGarbage, kGarbage, false, -1, false, false, 0, 2, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The folder is cleared twice. This first time keeps Data() from loading what the row
        // before left; the second removes the empty profile that Data() itself writes when it
        // finds no file.
        ClearFolder();
        LocalPrefs::Unload();
        LocalPrefs::Data();  // an empty profile, then the row's files
        ClearFolder();
        if (r.plain) WriteRaw(PlainPath(), *r.plain);
        if (r.enc) WriteRaw(EncPath(), *r.enc);
        int errors = 0, finishes = 0;
        std::vector<std::pair<std::string, std::string>> errorArgs;
        // Attached after the Data() call above, so the counts belong to the one explicit Load.
        int e1 = LocalPrefs::onLoadError.Add([&](const std::string& f, const std::string& p) {
            ++errors;
            errorArgs.emplace_back(f, p);
        });
        int e2 = LocalPrefs::onLoadFinish.Add([&] { ++finishes; });

        LocalPrefs::Load("PlayerData", r.encrypt);
        // The handlers hold references to locals of this iteration, so they must be gone before
        // the next row loads or saves anything.
        LocalPrefs::onLoadError.Remove(e1);
        LocalPrefs::onLoadFinish.Remove(e2);

        EXPECT_EQ(Money(), r.money);
        EXPECT_EQ(LocalPrefs::CurrentFile(), "PlayerData");
        EXPECT_EQ(Exists(PlainPath()), r.plainAfter);
        EXPECT_EQ(Exists(EncPath()), r.encAfter);
        EXPECT_EQ(errors, r.loadErrors);
        EXPECT_EQ(finishes, r.loadFinishes);
        // The arguments do not tell which file was damaged: a load error passes the marked file
        // name together with the plain path in either case, and twice when both are damaged.
        for (const auto& [file, path] : errorArgs) {
            EXPECT_EQ(file, "PlayerData\xE4\x95\xA1.xg");
            EXPECT_EQ(path, PlainPath());
        }
        const auto replaced = FilesWith(".replaced-");
        const auto unreadable = FilesWith(".unreadable-");
        EXPECT_EQ(replaced.size(), static_cast<size_t>(r.replacedAside));
        EXPECT_EQ(unreadable.size(), static_cast<size_t>(r.unreadableAside));
        for (const auto& f : replaced) EXPECT_EQ(ReadRaw(f), cipherB) << "the other variant is kept whole";
        // A copy keeps the name of its source, so the three-byte marker in it tells whether to
        // compare with the enciphered or the plain bytes of the row. A copy exists only for a
        // planted file, so the optional holds a value here.
        for (const auto& f : unreadable)
            EXPECT_EQ(ReadRaw(f), f.find("\xE4\x95\xA1") != std::string::npos ? *r.enc : *r.plain);

        // Saving afterwards never touches what was kept aside.
        ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
        // Comparing whole lists catches a new copy made by this save as well as one that was
        // removed or renamed.
        EXPECT_EQ(FilesWith(".unreadable-"), unreadable);
        EXPECT_EQ(FilesWith(".replaced-"), replaced);
    }
}

TEST_F(LoadTest, AnEmptyEncipheredFileNamesTheEmptyArgument) {
    WriteRaw(EncPath(), "");
    // Capturing starts before the relaunch because the load, and with it both messages, happens
    // inside Relaunch.
    Engine::LogCapture log;
    Relaunch();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error: Value cannot be null or empty. (Parameter 'cipherText')"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "could not be read; it was kept as " + EncPath() + ".unreadable-"));
}

// Each case makes one good save with Money 1, lets the save of Money 2 fail, and then follows both
// ways on: a retry in the same run, and a restart from the old file.
TEST_F(LoadTest, AFailedSaveKeepsTheOldFileAndTheMemoryAtEveryStep) {
    struct Case { Engine::FaultyFileSystem::Fault fault; size_t shortBytes; };
    const Case cases[] = {
        {Engine::FaultyFileSystem::Fault::FailWrite, 0},
        {Engine::FaultyFileSystem::Fault::ShortWrite, 0},
        {Engine::FaultyFileSystem::Fault::ShortWrite, 17},
        {Engine::FaultyFileSystem::Fault::ShortWrite, 100000},
        {Engine::FaultyFileSystem::Fault::FailFsync, 0},
        {Engine::FaultyFileSystem::Fault::FailRename, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault) * 1000000 + static_cast<int>(c.shortBytes));
        ClearFolder();
        // A new file system for each case, so no fault or state carries over from the case before.
        // It is installed before Unload, so that the next load already goes through it.
        auto fs = std::make_shared<Engine::FaultyFileSystem>();
        Engine::SetFiles(fs);
        LocalPrefs::Unload();
        LocalPrefs::SetInt("Money", 1);
        ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
        // Kept as raw bytes: the comparison after the failed save then shows the file was not
        // touched at all, not merely that it still opens.
        const std::string lastGood = ReadRaw(EncPath());

        int finished = 0;
        // Added after the good save, so the count covers the failing one alone.
        int id = LocalPrefs::onSaveFinish.Add([&] { ++finished; });
        Engine::LogCapture log;
        LocalPrefs::SetInt("Money", 2);
        // Nothing disarms the fault, yet the retry further down must succeed, so one armed fault
        // may spoil no more than one save.
        fs->Arm(c.fault);
        EXPECT_FALSE(LocalPrefs::Save("PlayerData", true));
        // Removed before the retry, whose success would otherwise raise the count.
        LocalPrefs::onSaveFinish.Remove(id);
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "LocalPrefs: could not save " + EncPath()));
        EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 2) << "memory keeps the change";
        EXPECT_EQ(ReadRaw(EncPath()), lastGood);

        // The next save writes the change; a crash instead keeps the last complete save.
        ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
        Relaunch();
        EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 2);
        // Putting the old bytes back imitates a process that died right after the failed save. The
        // relaunch drops the memory, so Money is 1 again and the change to 2 is lost, but the
        // profile is whole.
        WriteRaw(EncPath(), lastGood);
        Relaunch();
        EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 1);
    }
}

// Moving from the plain to the enciphered form takes a write and a removal. The plain file may go
// only once the new one is in place; otherwise a failure between the two would leave no profile.
TEST_F(LoadTest, AFailedFirstEncipheredSaveKeepsThePlainFile) {
    auto fs = std::make_shared<Engine::FaultyFileSystem>();
    Engine::SetFiles(fs);
    WriteRaw(PlainPath(), kPlainA);
    LocalPrefs::Data();
    LocalPrefs::SetInt("Money", 150);
    // The rename is what gives the new file its final name, so failing there is the latest point
    // at which the enciphered file still does not exist.
    fs->Arm(Engine::FaultyFileSystem::Fault::FailRename);
    EXPECT_FALSE(LocalPrefs::Save("PlayerData", true));
    EXPECT_EQ(ReadRaw(PlainPath()), kPlainA);
    EXPECT_FALSE(Exists(EncPath()));
}

TEST_F(LoadTest, AnUnreadableFileThatCannotBeCopiedAsideIsNeverOverwritten) {
    // A disk with no room for the copy: the damaged file must stay where it is.
    auto fs = std::make_shared<NoRoom>();
    Engine::SetFiles(fs);
    WriteRaw(EncPath(), kGarbage);
    Engine::LogCapture log;
    // The load cannot read the file and, with the disk full, cannot copy it either. It must
    // therefore leave the only copy in place and remember that it is still unsaved elsewhere.
    LocalPrefs::Data();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "nor copied aside; it will not be overwritten or deleted"));
    fs->full = false;
    // Room again: the save first moves the damaged file aside, then writes.
    LocalPrefs::SetInt("Money", 5);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const auto aside = FilesWith(".unreadable-");
    // Exactly one copy: the failed attempt during the load must leave nothing that matches.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadRaw(aside[0]), kGarbage);
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 5);
}

TEST_F(LoadTest, ASaveThatIsAFolderIsReportedOnceHoweverOftenTheGameSaves) {
    // The game saves many times a run: each save retries (the folder may be moved away
    // meanwhile), but the log says what is wrong once, not once per save.
    std::filesystem::create_directory(EncPath());
    Engine::LogCapture log;
    LocalPrefs::Data();
    for (int i = 0; i < 5; ++i) {
        LocalPrefs::SetInt("Money", i);
        EXPECT_FALSE(LocalPrefs::Save("PlayerData", true));
    }
    // One load and five refused saves have run by now, yet each message stands in the log once.
    EXPECT_EQ(log.Count("not a regular file"), 1u);
    EXPECT_EQ(log.Count("cannot be replaced safely"), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(EncPath()));
    // Once the folder is gone the next save writes, and a later obstacle is reported again.
    std::filesystem::remove(EncPath());
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    // 4 is the last value of the loop; the refused saves did not drop it from memory.
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 4);
}

TEST_F(LoadTest, AFileReadOnlyInPartIsCopiedAsideBeforeASaveDropsTheRest) {
    // "abc" cannot be an int, so Money is skipped while IdleAmmoLevel still reads as 3: a file
    // that is neither whole nor useless.
    const std::string partly =
        R"({"enableEncryption":true,"autoSaveOnQuit":true,"ints":{"keys":["Money","IdleAmmoLevel"],"values":["abc",3]}})";
    struct Row {
        const char* name;
        bool enciphered;
        std::string text;
    };
    // Each row is valid JSON that loses something on reading. In the unequal arrays Money pairs
    // with 3 and IdleAmmoLevel is left without a value; in the last row a number stands where a
    // boolean belongs.
    const Row rows[] = {
        {"an unreadable entry, enciphered", true, partly},
        {"an unreadable entry, plain", false, partly},
        {"a store that is no object", true, R"({"enableEncryption":true,"autoSaveOnQuit":true,"ints":null,"bools":{"keys":["a"],"values":[true]}})"},
        {"unequal arrays", true, R"({"enableEncryption":true,"autoSaveOnQuit":true,"ints":{"keys":["Money","IdleAmmoLevel"],"values":[3]}})"},
        {"a flag of the wrong type", true, R"({"enableEncryption":1,"autoSaveOnQuit":true,"ints":{"keys":["IdleAmmoLevel"],"values":[3]}})"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClearFolder();
        LocalPrefs::Unload();
        const std::string path = r.enciphered ? EncPath() : PlainPath();
        const std::string bytes = r.enciphered ? CipherOf(r.text) : r.text;
        WriteRaw(path, bytes);
        Engine::LogCapture log;
        LocalPrefs::Data();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, path + " holds entries that could not be read; the file was kept as " +
                                                               path + ".unreadable-"));
        // The copy has to exist by now: a save writes what memory holds, and the skipped entry
        // never got there.
        LocalPrefs::SetInt("IdleAmmoLevel", 4);
        ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
        const auto aside = FilesWith(".unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadRaw(aside[0]), bytes) << "the copy holds what the save could not carry";
        Relaunch();
        EXPECT_EQ(LocalPrefs::GetInt("IdleAmmoLevel", 0), 4) << "what could be read is in use";
        EXPECT_EQ(FilesWith(".unreadable-").size(), 1u) << "a save the game wrote is whole: no second copy";
    }
}

TEST_F(LoadTest, AFileReadOnlyInPartThatCannotBeCopiedIsNotOverwritten) {
    auto fs = std::make_shared<NoRoom>();
    Engine::SetFiles(fs);
    const std::string bytes = CipherOf(R"({"ints":{"keys":["Money","IdleAmmoLevel"],"values":["abc",3]}})");
    WriteRaw(EncPath(), bytes);
    // Loads IdleAmmoLevel and skips Money, but with the disk full no copy can be made, so the copy
    // is still owed when the save comes.
    LocalPrefs::Data();
    fs->full = false;
    // The copy is made by the save that would lose the entry, before it writes.
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const auto aside = FilesWith(".unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadRaw(aside[0]), bytes);
    Relaunch();
    // The 3 went from the damaged file through memory into the new save. The unreadable Money
    // entry lives on in the copy alone.
    EXPECT_EQ(LocalPrefs::GetInt("IdleAmmoLevel", 0), 3);
}

TEST_F(LoadTest, EveryTruncationAndByteFlipOfARealSaveIsKeptAndNeverCrashes) {
    LocalPrefs::SetInt("Money", 123456);
    LocalPrefs::SetString("Inventory_Skin", "fbi_mavi,neo,joker,");
    LocalPrefs::SetString("LevelNo", R"({"LevelNo":12,"IsBonusLevel":false})");
    LocalPrefs::SetFloat("MoveSensitivity", 1.5f);
    LocalPrefs::SetBool("Sound", false);
    for (int i = 0; i < 12; ++i) LocalPrefs::SetInt("Store_Item" + std::to_string(i) + "_Rewarded", i);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string good = ReadRaw(EncPath());
    ASSERT_GT(good.size(), 400u);

    // Plants one damaged file, relaunches and accepts three outcomes: read whole and left alone,
    // read in part with a copy made, or unreadable and moved aside with nothing loaded. An ASSERT
    // in here leaves the lambda only, so the loops below go on.
    auto check = [&](const std::string& damaged, const std::string& what) {
        ClearFolder();
        WriteRaw(EncPath(), damaged);
        Relaunch();
        const auto aside = FilesWith(".unreadable-");
        if (aside.empty()) {
            // It read as a profile: the file is still there, untouched.
            EXPECT_EQ(ReadRaw(EncPath()), damaged) << what;
        } else {
            ASSERT_EQ(aside.size(), 1u) << what;
            EXPECT_EQ(ReadRaw(aside[0]), damaged) << what;
            if (Exists(EncPath())) EXPECT_EQ(ReadRaw(EncPath()), damaged) << what << ": read in part, copied and kept in use";
            else EXPECT_FALSE(LocalPrefs::HasKey("Money")) << what;
        }
    };
    // Length 0 is the empty file. The full length is left out, as it would be the undamaged save.
    for (size_t len = 0; len < good.size(); ++len) check(good.substr(0, len), "length " + std::to_string(len));
    int readAnyway = 0;
    for (size_t pos = 0; pos < good.size(); pos += 5) {
        // The lowest bit, the highest bit and all eight bits of the byte. With more than 400 bytes
        // and every fifth position tried, that makes over 240 flips.
        for (unsigned char mask : {0x01, 0x80, 0xFF}) {
            std::string flipped = good;
            flipped[pos] = static_cast<char>(flipped[pos] ^ mask);
            check(flipped, "flip at " + std::to_string(pos));
            // Counted while the folder still holds the outcome of this check. A file read in part
            // has a copy aside, so it does not count as read.
            readAnyway += FilesWith(".unreadable-").empty();
        }
    }
    // Nearly every flip breaks the text; the few that leave valid JSON are loaded as found.
    EXPECT_LT(readAnyway, 10);
}

// The static functions throw on a bad argument. The member functions turn the same failures into a
// log line and an empty result, which lets their callers go without a try block.
TEST(RijndaelTest, ArgumentsAndFailuresAreReportedNotThrown) {
    const std::string key = "Tp6w!Q2vL$s9Bj4&Xn7Rc1H*m8Kd5G+f", iv = "7305196428318057";
    struct Case { std::string text, key, iv, name; };
    // Each case empties one argument and leaves the others filled, so the name in the message can
    // only come from that one.
    for (const Case& c : {Case{"", key, iv, "plainText"}, Case{"x", "", iv, "Key"}, Case{"x", key, "", "IV"}}) {
        try {
            Rijndael::EncryptStringToBytes(c.text, c.key, c.iv);
            // Reached only when nothing was thrown; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << c.name;
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(std::string(e.what()), HasSubstr("'" + c.name + "'"));
        }
    }
    EXPECT_THROW(Rijndael::DecryptStringFromBytes("", key, iv), std::invalid_argument);

    Engine::LogCapture log;
    Rijndael r;
    EXPECT_FALSE(r.Encrypt("", key).has_value());
    // Five bytes are no multiple of the 16-byte block. Decrypt answers with an empty string, where
    // Encrypt answers with nullopt.
    EXPECT_EQ(r.Decrypt("short", key), "");
    // Nine bytes; AES takes keys of 16, 24 or 32.
    EXPECT_EQ(r.Encrypt("x", "short key"), std::nullopt);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Rijndael: Error: Value cannot be null or empty. (Parameter 'plainText')"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error: The input data is not a complete block."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error: Specified key is not a valid size"));

    // Round trip, a leading byte-order mark dropped on the way back.
    auto soup = r.Encrypt("\xEF\xBB\xBF{\"a\":\"\xE4\x95\xA1\"}", key);
    ASSERT_TRUE(soup.has_value());
    // The text is 14 bytes: 3 for the mark, 3 for the character and 8 of ASCII. Padding fills one
    // block, and a result of 16 also shows that the initial vector is not stored with it.
    EXPECT_EQ(soup->size(), 16u);
    EXPECT_EQ(r.Decrypt(*soup, key), "{\"a\":\"\xE4\x95\xA1\"}");
}

} // namespace
