// `evade profile show | export | import` through the built binary, on a save made
// by the openssl command line (SaveFixtures.h), and on files that are no profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EvadeRunner.h"
#include "tests/game/persistence/SaveFixtures.h"

using namespace EvadeRunner;
using namespace SaveFixtures;

namespace {

// Each test places a save by hand in a fresh folder, runs the built program on it, then compares
// exit status, printed text and the bytes left on disk. The fixture's helpers build the command
// line, name the save's path and count the backups beside it. Status 1 is expected when a file or
// folder cannot be used, status 2 when the command line itself is refused.
const std::string kEncName = "PlayerData\xE4\x95\xA1.xg";

// The save lives in data_, a subfolder of dir_, while exported and imported files go directly into
// dir_. Backups() and Save() look only in data_, so a test's own files are never mixed up with
// what the program writes there.
class ProfileCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        // A fatal failure here returns before data_ is set and skips the test body; otherwise an
        // empty dir_ would make data_ "/data", outside any temporary folder.
        ASSERT_FALSE(dir_.empty());
        data_ = dir_ + "/data";
        std::filesystem::create_directories(data_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Result Profile(const std::string& args) { return RunEvade("profile " + args + " --data-dir '" + data_ + "'"); }
    std::string Save() const { return data_ + "/" + kEncName; }
    // Counts by name: each file whose name contains ".backup-" adds 1, the others 0. The folder
    // must exist, since the iterator throws on a missing one.
    size_t Backups() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data_))
            n += entry.path().filename().string().find(".backup-") != std::string::npos;
        return n;
    }

    std::string dir_, data_;
};

TEST_F(ProfileCommandTest, ShowExportImportOfASaveMadeWithTheOpensslTool) {
    // The length is passed along because cipher bytes may include a zero, where a plain C string
    // would end.
    const std::string cipher = Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher);
    WriteFile(Save(), cipher);

    Result shown = Profile("show");
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const char* value : {"\"Money\"", "15250", "\"MoveSensitivity\"", "1.5", "\"fbi_mavi,neo,\""})
        EXPECT_NE(shown.out.find(value), std::string::npos) << value << "\n" << shown.out;
    EXPECT_GT(Lines(shown.out), 20) << "readable, one member a line";

    Result exported = Profile("export '" + dir_ + "/out.json'");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Slurp(dir_ + "/out.json"), kMadeProfileJson);
    EXPECT_EQ(Slurp(Save()), cipher) << "show and export leave the save as it was";
    EXPECT_EQ(Backups(), 0u);

    // Importing what export wrote, over a different save, gives back the openssl bytes.
    WriteFile(Save(), Bytes(kEmptyProfileCipher, sizeof kEmptyProfileCipher));
    Result imported = Profile("import '" + dir_ + "/out.json'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("was kept as"), std::string::npos) << imported.out;
    // Equal bytes need an encryption that gives the same output for the same text; a random salt
    // or IV on each import would fail here even with a correct profile.
    EXPECT_EQ(Slurp(Save()), cipher);
    EXPECT_EQ(Backups(), 1u);
}

TEST_F(ProfileCommandTest, BadFilesGetOneClearLineAndStatusOne) {
    struct Case {
        const char* name;
        const char* save;      // nullptr: no save in the folder
        const char* args;      // after "profile"; {dir} is the test's folder
        const char* message;   // in the last line of stderr, after "evade profile <command>: "
    };
    // The two damaged saves differ in length: 17 bytes is not a whole number of 16-byte blocks, 16
    // bytes is exactly one. Both must end in the same kind of message.
    const Case cases[] = {
        {"show without a save", nullptr, "show", "There is no profile in "},
        {"show of a damaged save", "not a save at all", "show", "cannot be read (damaged, or made with another key)"},
        {"export of a damaged save", "0123456789abcdef", "export {dir}/out.json", "cannot be read"},
        {"export where it cannot write", "{}", "export {dir}/no/such/folder/out.json", "Cannot write "},
        {"import of a missing file", "{}", "import {dir}/missing.json", "Cannot read "},
        {"import of text that is no JSON", "{}", "import {dir}/in.txt", "is not a profile"},
        {"import of a JSON array", "{}", "import {dir}/in.json", "is not a profile"},
    };
    WriteFile(dir_ + "/in.txt", "Money = 1000000");
    WriteFile(dir_ + "/in.json", "[1, 2, 3]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that a case with a null save really starts
        // without one. Removing a file that is not there is no error.
        std::filesystem::remove(Save());
        // "{}" stands for a good save, which none of these may change.
        const std::string before =
            !c.save ? "" : std::string(c.save) == "{}" ? Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher) : c.save;
        if (c.save) WriteFile(Save(), before);
        // Only the first {dir} is replaced, 5 being the length of that mark; "show" has none and
        // stays as it is.
        std::string args = c.args;
        if (auto at = args.find("{dir}"); at != std::string::npos) args.replace(at, 5, dir_);

        Result r = Profile(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        const auto lines = SplitLines(r.err);
        ASSERT_FALSE(lines.empty());
        // For "export /tmp/x/out.json" this takes "export"; for "show" there is no space, find
        // gives npos and substr keeps the whole word.
        const std::string command = "evade profile " + args.substr(0, args.find(' ')) + ": ";
        // rfind with position 0 matches only at the start of the line, so this is a "starts with"
        // check. Taking the last line lets other output come before the message.
        EXPECT_EQ(lines.back().rfind(command, 0), 0u) << r.err;
        EXPECT_NE(lines.back().find(c.message), std::string::npos) << r.err;
        if (c.save) EXPECT_EQ(Slurp(Save()), before) << "the save is left as it was";
        else EXPECT_FALSE(std::filesystem::exists(Save()));
        EXPECT_EQ(Backups(), 0u);
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.json"));
    }
}

TEST_F(ProfileCommandTest, AFolderThatDoesNotExistIsReportedNotCreated) {
    const std::string missing = dir_ + "/nowhere";
    // Calls RunEvade directly, because Profile() would add the fixture's existing folder.
    Result r = RunEvade("profile show --data-dir '" + missing + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "evade profile show: There is no profile in " + missing + " (no such folder)\n");
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The global form of the option works too, and playing options are refused.
    WriteFile(Save(), Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher));
    EXPECT_EQ(RunEvade("--data-dir '" + data_ + "' profile show").status, 0);
    Result playing = RunEvade("--headless profile show --data-dir '" + data_ + "'");
    EXPECT_EQ(playing.status, 2);
    EXPECT_NE(playing.err.find("--headless is for playing"), std::string::npos) << playing.err;
    EXPECT_EQ(RunEvade("profile export").status, 2) << "FILE is required";
}

TEST_F(ProfileCommandTest, ASaveThatIsAFolderIsSaidToBeOne) {
    std::filesystem::create_directories(Save());
    for (const char* command : {"show", "export {dir}/out.json"}) {
        std::string args = command;
        if (auto at = args.find("{dir}"); at != std::string::npos) args.replace(at, 5, dir_);
        SCOPED_TRACE(args);
        Result r = Profile(args);
        EXPECT_EQ(r.status, 1);
        // The whole of stderr is compared, so an extra line would fail as well as a changed
        // message.
        EXPECT_EQ(r.err, "evade profile " + args.substr(0, args.find(' ')) + ": The save " + Save() +
                             " is a folder, not a file; move it away to start a new profile\n");
        EXPECT_TRUE(std::filesystem::is_directory(Save()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out.json"));
}

TEST_F(ProfileCommandTest, AnUnknownOrMissingCommandWordIsNamed) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"profile shwo", "evade: profile: unknown command 'shwo' (expected show, export FILE or import FILE)"},
        {"profile", "evade: profile: a command is needed: show, export FILE or import FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunEvade(c.args);
        EXPECT_EQ(r.status, 2);
        // Here the message must be the first line, with the usage text somewhere after it.
        EXPECT_EQ(SplitLines(r.err).front(), c.message) << r.err;
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
    }
}

} // namespace
