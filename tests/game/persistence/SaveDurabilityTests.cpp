// Every durable write survives a power cut: its data is written and synced before
// the rename, and the folder is synced after it. Checked on the system calls
// themselves, for each kind of file the game keeps, and for the saves held to the
// end of a frame, and for the leftovers of writes that a kill interrupted.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Systems.h"
#include "engine/loop/Loop.h"
#include "engine/platform/FileCallRecorder.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "game/persistence/KeptCopies.h"
#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/ProfileTools.h"
#include "game/persistence/SaveFixtures.h"

using Engine::Testing::FileCallRecorder;

namespace {

class DurabilityTest : public PrefsTest {
protected:
    void SetUp() override {
        PrefsTest::SetUp();
        calls_ = std::make_shared<FileCallRecorder>();
        Engine::SetFiles(calls_->FileSystem());
    }
    void ClearFolder() {
        for (const auto& e : std::filesystem::directory_iterator(data_.Path())) std::filesystem::remove_all(e.path());
    }
    /// How many atomic writes replaced `path`.
    size_t RenamesOnto(const std::string& path) const {
        return std::count_if(calls_->Calls().begin(), calls_->Calls().end(),
                             [&](const FileCallRecorder::Call& c) { return c.name == "rename" && c.to == path; });
    }
    std::shared_ptr<FileCallRecorder> calls_;
};

TEST_F(DurabilityTest, EveryKindOfFileIsWrittenSyncedRenamedAndItsFolderSynced) {
    struct Row {
        const char* name;
        std::function<std::string()> write;  // makes the write, returns the file it replaced
    };
    const Row rows[] = {
        {"enciphered save", [this] {
             LocalPrefs::SetInt("Money", 10);
             EXPECT_TRUE(LocalPrefs::Save("PlayerData", true));
             return EncPath();
         }},
        {"plain save", [this] {
             LocalPrefs::SetInt("Money", 11);
             EXPECT_TRUE(LocalPrefs::Save("PlayerData", false));
             return PlainPath();
         }},
        {"settings", [this] {
             Engine::Settings::Get().SetInt("durability.test", 3);
             EXPECT_TRUE(Engine::Settings::Get().Save());
             Engine::Settings::Get().DeleteKey("durability.test");
             return data_.File("settings.json");
         }},
        {"a copy kept aside", [this] {
             WriteRaw(EncPath(), "damaged");
             Relaunch();  // the damaged file goes aside before anything replaces it
             auto kept = FilesWith(".unreadable-");
             EXPECT_EQ(kept.size(), 1u);
             return kept.empty() ? std::string() : kept[0];
         }},
        {"the backup of an import", [this] {
             LocalPrefs::SetInt("Money", 12);
             EXPECT_TRUE(LocalPrefs::Save("PlayerData", true));
             LocalPrefs::Unload();
             WriteRaw(data_.File("in.json"), SaveFixtures::kMadeProfileJson);
             EXPECT_TRUE(ProfileTools::Import(data_.File("in.json")).ok);
             auto kept = FilesWith(".backup-");
             EXPECT_EQ(kept.size(), 1u);
             return kept.empty() ? std::string() : kept[0];
         }},
        {"the imported save", [this] {
             WriteRaw(data_.File("in.json"), SaveFixtures::kMadeProfileJson);
             EXPECT_TRUE(ProfileTools::Import(data_.File("in.json")).ok);
             return EncPath();
         }},
        {"an export", [this] {
             LocalPrefs::SetInt("Money", 13);
             EXPECT_TRUE(LocalPrefs::Save("PlayerData", true));
             EXPECT_TRUE(ProfileTools::Export(data_.File("oujson")).ok);
             return data_.File("oujson");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        ClearFolder();
        calls_->Clear();
        const std::string path = row.write();
        EXPECT_EQ(calls_->DurabilityOf(path), FileCallRecorder::kDurable) << path;
    }
}

TEST_F(DurabilityTest, SavesMadeDuringAFrameAreOneDurableWriteAtItsEnd) {
    LocalPrefs::Data();
    struct Saver : Engine::ISystem {
        int saves = 0;
        const char* SystemName() const override { return "test saver"; }
        void OnInput() override {
            // What one button press does: several values, each followed by a save.
            for (int i = 0; i < saves; ++i) {
                LocalPrefs::SetInt("Counter", i);
                EXPECT_TRUE(LocalPrefs::Save("PlayerData", true));
            }
        }
    } saver;
    Engine::Systems::Register(&saver);
    struct Unregister {
        Engine::ISystem* s;
        ~Unregister() { Engine::Systems::Unregister(s); }
    } unregister{&saver};
    Engine::Loop::Reset();
    int finished = 0;
    const int id = LocalPrefs::onSaveFinish.Add([&] { ++finished; });

    for (int saves : {1, 5, 100}) {
        SCOPED_TRACE(saves);
        calls_->Clear();
        finished = 0;
        saver.saves = saves;
        Engine::Loop::Tick(1.0 / 60.0);
        EXPECT_EQ(RenamesOnto(EncPath()), 1u) << "one write for the frame";
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(calls_->DurabilityOf(EncPath()), FileCallRecorder::kDurable);
        Relaunch();
        EXPECT_EQ(LocalPrefs::GetInt("Counter", -1), saves - 1) << "the last value of the frame is on disk";
    }

    // A frame with no save writes nothing.
    calls_->Clear();
    saver.saves = 0;
    Engine::Loop::Tick(1.0 / 60.0);
    EXPECT_EQ(RenamesOnto(EncPath()), 0u);
    LocalPrefs::onSaveFinish.Remove(id);
    Engine::Loop::Reset();
}

TEST_F(DurabilityTest, AHeldSaveIsWrittenOnQuitOrUnloadAndOutsideAFrameAtOnce) {
    LocalPrefs::Data();
    // Outside the loop (start-up, tools) a save is written when it is asked for.
    calls_->Clear();
    LocalPrefs::SetInt("Money", 1);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    EXPECT_EQ(RenamesOnto(EncPath()), 1u);

    // Quitting from inside a frame: the quit's own save covers the held one, once.
    struct QuitInFrame : Engine::ISystem {
        const char* SystemName() const override { return "test quitter"; }
        void OnInput() override {
            LocalPrefs::SetInt("Money", 2);
            LocalPrefs::Save("PlayerData", true);
            Engine::Application::Quit();
        }
    } quitter;
    Engine::Systems::Register(&quitter);
    Engine::Loop::Reset();
    calls_->Clear();
    Engine::Loop::Tick(1.0 / 60.0);
    Engine::Systems::Unregister(&quitter);
    Engine::Application::RunQuit();
    EXPECT_EQ(RenamesOnto(EncPath()), 2u) << "the frame's end, then the quit save";
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 2);
    Engine::Loop::Reset();
}

TEST_F(DurabilityTest, LeftoversOfKilledWritesGoAtStartAndKeptCopiesStayTen) {
    // A kill inside a save: its temporary file, from a process that no longer runs.
    const std::string leftover = data_.File(".PlayerData\xE4\x95\xA1.xg.tmp.4194305.7");
    WriteRaw(leftover, "half a save");
    WriteRaw(data_.File(".settings.json.tmp.4194305.8"), "{");
    LocalPrefs::Data();
    EXPECT_FALSE(Exists(leftover));
    EXPECT_TRUE(FilesWith(".tmp.").empty());

    // Twelve imports in one second: the newest ten backups stay, numbered in order.
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    Engine::SetWallClock(std::make_shared<Engine::ManualWallClock>(1.7e9, 0));
    WriteRaw(data_.File("in.json"), SaveFixtures::kMadeProfileJson);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(ProfileTools::Import(data_.File("in.json")).ok) << i;
    auto backups = FilesWith(".backup-");
    std::sort(backups.begin(), backups.end());
    ASSERT_EQ(backups.size(), KeptCopies::kKeepPerKind);
    const std::string first = EncPath() + ".backup-20231114-221320";
    EXPECT_EQ(std::count(backups.begin(), backups.end(), first), 0) << "the oldest went";
    EXPECT_EQ(std::count(backups.begin(), backups.end(), first + "-2"), 0);
    EXPECT_EQ(std::count(backups.begin(), backups.end(), first + "-3"), 1);
    EXPECT_EQ(std::count(backups.begin(), backups.end(), first + "-12"), 1);

    // Each kind is counted apart: eleven damaged saves keep ten unreadable copies, and the backups stay.
    for (int i = 0; i < 11; ++i) {
        WriteRaw(EncPath(), "damaged " + std::to_string(i));
        Relaunch();
    }
    EXPECT_EQ(FilesWith(".unreadable-").size(), KeptCopies::kKeepPerKind);
    EXPECT_EQ(FilesWith(".backup-").size(), KeptCopies::kKeepPerKind);
}

TEST(KeptCopiesTest, NewestByTimeThenNumberAndNothingElseTouched) {
    Engine::Testing::TestDataDir dir;
    Engine::IFileSystem& fs = Engine::Files();
    const std::string save = dir.File("PlayerData.xg");
    const std::vector<std::string> names = {
        "PlayerData.xg.backup-20240101-000000",    "PlayerData.xg.backup-20240101-000000-2",
        "PlayerData.xg.backup-20240101-000000-10", "PlayerData.xg.backup-20231231-235959",
        "PlayerData.xg.backup-20240102-000000",    "PlayerData.xg.backup-notatime",
        "PlayerData.xg.unreadable-20200101-000000", "Other.xg.backup-20200101-000000"};
    for (const std::string& n : names) ASSERT_TRUE(fs.WriteAtomic(dir.File(n), "x"));
    EXPECT_EQ(KeptCopies::Prune(save, "backup", 2), 3u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Other.xg.backup-20200101-000000",
                                                       "PlayerData.xg.backup-20240101-000000-10",
                                                       "PlayerData.xg.backup-20240102-000000",
                                                       "PlayerData.xg.backup-notatime",
                                                       "PlayerData.xg.unreadable-20200101-000000"}));
}

} // namespace
