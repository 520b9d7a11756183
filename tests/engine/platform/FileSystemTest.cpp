/*
 * Exercises atomic saving, cleanup of abandoned temporary files, plain file operations and the
 * lookup of the data and content folders, using real files in temporary folders. Failures come
 * from FaultyFileSystem or from an injector placed under RealFileSystem, while LogCapture collects
 * the warnings they cause. The replaceable file layer, the folder settings and the environment are
 * shared by the whole process, so tests that change them rely on TestDataDir, ScopedEnv or an
 * explicit reset to undo it.
 */
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/TestDataDir.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileCallRecorder.h"
#include "engine/platform/Log.h"

namespace Engine {
namespace {

using Fault = FaultyFileSystem::Fault;
using Testing::FileCallRecorder;
using Testing::TestDataDir;

// The two contents differ in length as well as text, so a partly replaced file could equal
// neither.
const std::string kOld = "{\"money\": 100}\n";
const std::string kNew = "{\"money\": 250, \"level\": 7}\n";

struct FaultCase {
    Fault fault;
    // Matters for ShortWrite: 5 cuts inside the 27 bytes of kNew, while 10000 lies beyond its end.
    size_t shortBytes;
    const char* step;      // the failing step named in the warning
    const char* osError;   // the OS error text named in the warning
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << FaultyFileSystem::FaultName(c.fault); }


class AtomicWriteFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AtomicWriteFaultTest, FailedWriteKeepsOldFileAndLeavesNoTemp) {
    const FaultCase& c = GetParam();
    TestDataDir dir;
    const std::string path = dir.File("profile.json");
    FaultyFileSystem fs;
    // Puts the old content in place before arming, so the failing save has something to preserve.
    // It also counts as the first of the three writes checked at the end.
    ASSERT_TRUE(fs.WriteAtomic(path, kOld));

    // The 1 means the next write counted from this call, not the first one the object ever made.
    fs.Arm(c.fault, 1, c.shortBytes);
    LogCapture capture;
    EXPECT_FALSE(fs.WriteAtomic(path, kNew));
    EXPECT_EQ(fs.Read(path), kOld);
    // Entries also lists names that start with a dot, so a leftover temporary file would show up
    // here.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.json"});
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, path));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.step));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.osError));

    // The fault fires once; the next save goes through and replaces the file.
    EXPECT_TRUE(fs.WriteAtomic(path, kNew));
    EXPECT_EQ(fs.Read(path), kNew);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"profile.json"});
    // The seed, the failed attempt and the retry: a write that fails is counted too.
    EXPECT_EQ(fs.WritesSeen(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, AtomicWriteFaultTest,
    ::testing::Values(FaultCase{Fault::FailWrite, 0, "(write)", "No space left"},
                      FaultCase{Fault::ShortWrite, 5, "(write)", "No space left"},
                      // A "short" cut longer than the data still must not count as success.
                      FaultCase{Fault::ShortWrite, 10000, "(write)", "No space left"},
                      FaultCase{Fault::FailFsync, 0, "(fsync)", "Input/output error"},
                      FaultCase{Fault::FailRename, 0, "(rename)", "Input/output error"}),
    [](const auto& info) {
        // ShortWrite appears twice in the table, so the index is appended to keep the generated
        // test names unique.
        return std::string(FaultyFileSystem::FaultName(info.param.fault)) + std::to_string(info.index);
    });

TEST(AtomicWriteTest, WritesSyncsRenamesThenSyncsTheFolder) {
    TestDataDir dir;
    auto calls = std::make_shared<FileCallRecorder>();
    auto fs = calls->FileSystem();
    const std::string path = dir.File("profile.json");
    ASSERT_TRUE(fs->WriteAtomic(path, kOld));
    // DurabilityOf looks back from the latest rename onto the path, so the steps compared below
    // belong to this second save and not to the first.
    ASSERT_TRUE(fs->WriteAtomic(path, kNew));
    EXPECT_EQ(calls->DurabilityOf(path), FileCallRecorder::kDurable);
    EXPECT_EQ(fs->Read(path), kNew);

    // The last call syncs the folder the file is in, not some other one.
    ASSERT_FALSE(calls->Calls().empty());
    // The sync sits one before the end because one more recorded call follows it. The recorder
    // maps the descriptor back to the path it was opened with, which is why a folder path can be
    // compared.
    EXPECT_EQ(calls->Calls()[calls->Calls().size() - 2].name, "fsync");
    EXPECT_EQ(calls->Calls()[calls->Calls().size() - 2].path, dir.Path());
}

TEST(AtomicWriteTest, AnInjectedFaultStopsAtItsOwnCall) {
    // The faults act on the calls themselves: the failed sync never reaches the OS,
    // nothing is renamed after it, and the temporary file is unlinked.
    TestDataDir dir;
    // Calls pass from RealFileSystem through the injector to the recorder and then to the OS. The
    // recorder therefore sees just what the injector lets through, and the failed fsync is absent
    // from its list. Declaration order matters: the objects underneath are destroyed after those
    // that use them.
    auto recorder = std::make_shared<FileCallRecorder>();
    FaultInjectingCalls faults(*recorder);
    RealFileSystem fs(faults);
    const std::string path = dir.File("profile.json");
    faults.Set(Fault::FailFsync, 0);
    LogCapture capture;
    EXPECT_FALSE(fs.WriteAtomic(path, kNew));
    std::vector<std::string> names;
    for (const auto& c : recorder->Calls()) names.push_back(c.name);
    // The descriptor is still closed after the failed sync, and before the unlink, so a failed
    // save leaks neither a handle nor a file.
    EXPECT_EQ(names, (std::vector<std::string>{"open", "write", "close", "unlink"}));
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(StaleTempFilesTest, OnlyThoseOfDeadProcessesGo) {
    TestDataDir dir;
    RealFileSystem fs;
    // A process id that cannot run: above the kernel's maximum.
    const std::string dead = ".PlayerData\xE4\x95\xA1.xg.tmp.4194305.0";
    // This process is running, so its own temporary file may belong to a save in progress and has
    // to stay.
    const std::string mine = ".settings.json.tmp." + std::to_string(::getpid()) + ".3";
    const std::string other = ".settings.json.tmp.1.0";  // init always runs
    // The last three names must survive as well: a plain save, one whose process id contains a
    // letter, and one with a dead id but no leading dot.
    for (const std::string& name : {dead, mine, other, std::string("PlayerData.xg"),
                                    std::string(".x.tmp.12x.0"), std::string("a.tmp.4194305.0")})
        ASSERT_TRUE(fs.WriteAtomic(dir.File(name), "x"));
    EXPECT_EQ(RemoveStaleTempFiles(fs, dir.Path()), 1u);
    auto left = dir.Entries();
    EXPECT_EQ(std::count(left.begin(), left.end(), dead), 0);
    // Six files were written and one was removed.
    EXPECT_EQ(left.size(), 5u);
}

// The form is a dot, the target name, ".tmp.", a process id, a dot and a final number. The target
// may itself end in ".tmp": ".x.tmp.tmp.5.1" must split at the later ".tmp." to give "x.tmp" and
// 5, not "x".
TEST(StaleTempFilesTest, NamesAreReadBackExactly) {
    struct Case { const char* name; const char* target; long pid; };
    for (const Case& c : {Case{".a.tmp.12.3", "a", 12}, Case{".settings.json.tmp.99.0", "settings.json", 99},
                          Case{".x.tmp.tmp.5.1", "x.tmp", 5}}) {
        auto parsed = ParseTempFileName(c.name);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->target, c.target) << c.name;
        EXPECT_EQ(parsed->pid, c.pid) << c.name;
    }
    // These break the form one way each: no leading dot, no target name, a missing number, a
    // negative process id, a wrong marker, or text after the final number.
    for (const char* name : {"a.tmp.1.2", ".tmp.1.2", "..tmp.1.2", ".a.tmp.1.", ".a.tmp..2", ".a.tmp.-1.2", ".a.tmpx.1.2",
                             ".a.tmp.1.2.backup-20250101-000000"})
        EXPECT_FALSE(ParseTempFileName(name)) << name;
}

TEST(FaultyFileSystemTest, ArmsTheNthWriteFromNow) {
    TestDataDir dir;
    FaultyFileSystem fs;
    ASSERT_TRUE(fs.WriteAtomic(dir.File("a"), "0"));
    // Counting starts here, so the earlier write of "0" does not matter: "1" goes through, "2"
    // fails at its rename, and the file keeps "1".
    fs.Arm(Fault::FailRename, 2);
    EXPECT_TRUE(fs.WriteAtomic(dir.File("a"), "1"));
    EXPECT_FALSE(fs.WriteAtomic(dir.File("a"), "2"));
    EXPECT_EQ(fs.Read(dir.File("a")), "1");
    fs.Arm(Fault::FailWrite, 1);
    // Cancels the fault before any write has used it up, so the next save succeeds.
    fs.Disarm();
    EXPECT_TRUE(fs.WriteAtomic(dir.File("a"), "3"));
}

TEST(RealFileSystemTest, RealRenameFailureCleansUp) {
    // A folder where the file should be makes the rename itself fail, no injection needed.
    TestDataDir dir;
    RealFileSystem fs;
    // The target name is now a folder with something in it, and the OS refuses to rename a regular
    // file onto a folder.
    ASSERT_TRUE(fs.CreateDirectories(dir.File("save.json/inner")));
    LogCapture capture;
    EXPECT_FALSE(fs.WriteAtomic(dir.File("save.json"), kNew));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, dir.File("save.json")));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"save.json"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("save.json/inner")));
}

TEST(RealFileSystemTest, WriteIntoMissingFolderFailsUntilCreated) {
    TestDataDir dir;
    RealFileSystem fs;
    const std::string path = dir.File("a/b/c/file.bin");
    LogCapture capture;
    // WriteAtomic does not create parent folders; the caller has to do so first.
    EXPECT_FALSE(fs.WriteAtomic(path, "x"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, path));
    ASSERT_TRUE(fs.CreateDirectories(dir.File("a/b/c")));
    EXPECT_TRUE(fs.CreateDirectories(dir.File("a/b/c")));  // already there is fine

    std::string binary(1 << 20, '\0');
    // The shifted term keeps the pattern from repeating every 256 bytes: offset 0 stores 0 and
    // offset 256 stores 1. A block written twice or out of place would show, and the zero bytes
    // prove that the length is carried rather than found from a terminator.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 + (i >> 8));
    EXPECT_TRUE(fs.WriteAtomic(path, binary));
    EXPECT_EQ(fs.Read(path), binary);
    EXPECT_TRUE(fs.WriteAtomic(path, ""));
    EXPECT_EQ(fs.Read(path), "");

    ASSERT_TRUE(fs.WriteAtomic(dir.File("plain"), "x"));
    EXPECT_FALSE(fs.CreateDirectories(dir.File("plain")));  // a file is in the way
}

TEST(RealFileSystemTest, ReadExistsAppendDelete) {
    TestDataDir dir;
    RealFileSystem fs;
    const std::string path = dir.File("analytics.jsonl");
    EXPECT_FALSE(fs.Exists(path));
    // A missing file reads as nullopt, which callers can tell apart from a file that exists but
    // holds nothing.
    EXPECT_EQ(fs.Read(path), std::nullopt);
    // Append creates the file when it is not there yet, and the second call adds to it.
    EXPECT_TRUE(fs.Append(path, "{\"a\":1}\n"));
    EXPECT_TRUE(fs.Append(path, "{\"b\":2}\n"));
    EXPECT_TRUE(fs.Exists(path));
    EXPECT_EQ(fs.Read(path), "{\"a\":1}\n{\"b\":2}\n");
    EXPECT_TRUE(fs.Delete(path));
    EXPECT_FALSE(fs.Delete(path));
    EXPECT_FALSE(fs.Exists(path));

    LogCapture capture;
    EXPECT_EQ(fs.Read(dir.Path()), std::nullopt);  // a folder is not a readable file
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, dir.Path()));
}

TEST(FilesTest, SwapAndRestore) {
    auto faulty = std::make_shared<FaultyFileSystem>();
    SetFiles(faulty);
    EXPECT_EQ(&Files(), faulty.get());
    SetFiles(nullptr);
    EXPECT_NE(dynamic_cast<RealFileSystem*>(&Files()), nullptr);
    // The cast to RealFileSystem alone would not rule out the faulty layer if that type derives
    // from it.
    EXPECT_EQ(dynamic_cast<FaultyFileSystem*>(&Files()), nullptr);
}

// Sets or clears environment variables for one scope.
class ScopedEnv {
public:
    // Passing nullopt removes the variable. The old value is copied before the change, because
    // setenv may invalidate the pointer from getenv.
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Undone newest first, so a name set twice ends at its original value. After
    // "/opt/evade-content" and then a removal, the second record holds "/opt/evade-content" and
    // the first holds the original; going forwards would leave the former behind.
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
private:
    // Variable names with their previous values, in the order of the Set calls; nullopt records
    // that the variable did not exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct DataFolderCase {
    const char* name;
    std::optional<std::string> evadeDataDir, xdgDataHome;  // relative to the temp folder when not absolute
    std::string expected;                                  // relative to the temp folder
};
void PrintTo(const DataFolderCase& c, std::ostream* os) { *os << c.name; }


class DataFolderTest : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolderTest, ResolvesFromEnvironmentAndCreatesIt) {
    const DataFolderCase& c = GetParam();
    TestDataDir root;
    ScopedEnv env;
    // Keeps the home fallback inside the temporary folder, so the test never creates anything in
    // the user's real home.
    env.Set("HOME", root.Path());
    // Moves values that begin with a slash under the temporary folder, so "/xdg" becomes the root
    // path followed by "/xdg". Other values pass through unchanged, which lets the relative case
    // reach the lookup as written.
    auto inRoot = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v || v->empty() || (*v)[0] != '/') return v;
        return root.Path() + *v;
    };
    env.Set("EVADE_DATA_DIR", inRoot(c.evadeDataDir));
    env.Set("XDG_DATA_HOME", inRoot(c.xdgDataHome));
    // TestDataDir has already pointed the data folder at its own path. Without this reset the
    // lookup would return that path and ignore the variables just set.
    ResetDataFolder();

    const std::string expected = root.Path() + c.expected;
    EXPECT_EQ(DataFolder(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(DataPath("settings.json"), expected + "/settings.json");

    // The trailing slash must be dropped, or DataPath would join names with a double slash.
    SetDataFolder(root.Path() + "/override/");
    EXPECT_EQ(DataFolder(), root.Path() + "/override");
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() + "/override"));
    ResetDataFolder();
}

// EVADE_DATA_DIR is used exactly as given, while XDG_DATA_HOME gets "/evade" appended: "/xdg/"
// gives "/xdg/evade" with a single slash. A relative XDG path is skipped and the lookup goes on to
// HOME.
INSTANTIATE_TEST_SUITE_P(
    Order, DataFolderTest,
    ::testing::Values(
        DataFolderCase{"ExplicitDirWins", "/mine", "/xdg", "/mine"},
        DataFolderCase{"XdgDataHome", std::nullopt, "/xdg/", "/xdg/evade"},
        DataFolderCase{"EmptyMeansUnset", "", "/xdg", "/xdg/evade"},
        DataFolderCase{"RelativeXdgIgnored", std::nullopt, "relative/xdg", "/.local/share/evade"},
        DataFolderCase{"HomeFallback", std::nullopt, std::nullopt, "/.local/share/evade"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentFolderTest, EnvironmentThenBuildDefault) {
    ScopedEnv env;
    env.Set("EVADE_CONTENT_DIR", "/opt/evade-content");
    SetContentFolder("");
    EXPECT_EQ(ContentFolder(), "/opt/evade-content");

    env.Set("EVADE_CONTENT_DIR", std::nullopt);
    // The folder chosen earlier has to be dropped after the variable changes, so that the next
    // ContentFolder call looks it up again.
    SetContentFolder("");
    // Computed by the same rule as the code under test, so the check holds whether or not the
    // build's default folder exists on this machine.
    const std::string fallback =
        std::filesystem::is_directory(EVADE_DEFAULT_CONTENT_DIR) ? EVADE_DEFAULT_CONTENT_DIR : "./data";
    EXPECT_EQ(ContentFolder(), fallback);

    SetContentFolder("/somewhere/else");
    EXPECT_EQ(ContentFolder(), "/somewhere/else");
    SetContentFolder("");
}

TEST(TestDataDirTest, IsFreshAndRemovedAfterwards) {
    std::string path;
    {
        TestDataDir a, b;
        EXPECT_NE(a.Path(), b.Path());
        path = b.Path();
        // With two alive at once, the data folder is that of the one constructed last.
        EXPECT_EQ(DataFolder(), path);
        EXPECT_TRUE(b.Entries().empty());
        ASSERT_TRUE(Files().WriteAtomic(DataPath("x"), "1"));
        EXPECT_EQ(b.Entries(), std::vector<std::string>{"x"});
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    // A swapped file layer and wall clock do not outlive the folder.
    {
        TestDataDir dir;
        auto faulty = std::make_shared<FaultyFileSystem>();
        // Left armed on purpose: if this layer were still installed after the scope, the save at
        // the end of the test would fail.
        faulty->Arm(Fault::FailWrite);
        SetFiles(faulty);
        SetWallClock(std::make_shared<ManualWallClock>(86400.0, 0));
    }
    // 86400 is one day after the epoch, a value the system clock will not show in practice.
    EXPECT_NE(WallClock().UnixSeconds(), 86400.0);
    TestDataDir after;
    EXPECT_TRUE(Files().WriteAtomic(DataPath("y"), "1"));
}

} // namespace
} // namespace Engine
