#include "game/persistence/ProfileTools.h"

#include <gtest/gtest.h>

#include "game/persistence/PrefsTestSupport.h"
#include "game/persistence/SaveFixtures.h"

using namespace SaveFixtures;

namespace {

using ProfileToolsTest = PrefsTest;

TEST_F(ProfileToolsTest, ShowAndExportAFileMadeWithTheOpensslTool) {
    const std::string cipher = Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher);
    WriteRaw(EncPath(), cipher);
    auto shown = ProfileTools::Show();
    ASSERT_TRUE(shown.ok) << shown.message;
    EXPECT_NE(shown.message.find("\"Money\",\n      \"IdleAmmoLevel\""), std::string::npos) << shown.message;
    EXPECT_NE(shown.message.find("15250"), std::string::npos);
    EXPECT_NE(shown.message.find("\"fbi_mavi,neo,\""), std::string::npos);

    auto exported = ProfileTools::Export(data_.File("out.json"));
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_EQ(ReadRaw(data_.File("out.json")), kMadeProfileJson);
    EXPECT_EQ(ReadRaw(EncPath()), cipher) << "showing and exporting change nothing";
    EXPECT_EQ(FilesWith("PlayerData").size(), 1u);
}

TEST_F(ProfileToolsTest, ShowReportsAMissingOrDamagedProfileAndTouchesNothing) {
    auto none = ProfileTools::Show();
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.message.find("There is no profile"), std::string::npos);
    EXPECT_TRUE(FilesWith("PlayerData").empty());

    WriteRaw(EncPath(), "damaged!");
    auto damaged = ProfileTools::Show();
    EXPECT_FALSE(damaged.ok);
    EXPECT_NE(damaged.message.find("cannot be read"), std::string::npos);
    EXPECT_EQ(ReadRaw(EncPath()), "damaged!");
    EXPECT_FALSE(ProfileTools::Export(data_.File("out.json")).ok);
}

TEST_F(ProfileToolsTest, ImportKeepsThePreviousSaveAndSavesEnciphered) {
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
    EXPECT_EQ(ReadRaw(EncPath()), Bytes(kMadeProfileCipher, sizeof kMadeProfileCipher))
        << "the imported profile, enciphered exactly as the openssl tool does";
    Relaunch();
    EXPECT_EQ(LocalPrefs::GetInt("Money", 0), 15250);
}

TEST_F(ProfileToolsTest, ImportRefusesWhatIsNoProfile) {
    LocalPrefs::SetInt("Money", 5);
    ASSERT_TRUE(LocalPrefs::Save("PlayerData", true));
    const std::string previous = ReadRaw(EncPath());
    for (const char* text : {"not json", "[1,2]", "{}", "{\"something\":1}"}) {
        WriteRaw(data_.File("in.json"), text);
        auto result = ProfileTools::Import(data_.File("in.json"));
        EXPECT_FALSE(result.ok) << text;
        EXPECT_NE(result.message.find("is not a profile"), std::string::npos) << text;
    }
    EXPECT_FALSE(ProfileTools::Import(data_.File("missing.json")).ok);
    EXPECT_EQ(ReadRaw(EncPath()), previous);
    EXPECT_TRUE(FilesWith(".backup-").empty());
}

} // namespace
