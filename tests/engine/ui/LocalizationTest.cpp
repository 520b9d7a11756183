// The term tables: look-up with the fall-back to the term, damaged tables, the shipped
// tables' coverage of every text in the content, and right-to-left display order.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Localization.h"
#include "engine/TestDataDir.h"

namespace {

using Engine::Localization;

/// A content folder of its own holding the given tables; the shipped content comes back after.
class OwnTables : public ::testing::Test {
protected:
    void SetUp() override {
        shipped_ = Engine::ContentFolder();
        std::filesystem::create_directories(dir_.Path() + "/localization");
        Engine::SetContentFolder(dir_.Path());
    }
    void TearDown() override {
        Engine::SetContentFolder(shipped_);
        Localization::Get().Reload();
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dir_.Path() + "/localization/" + file) << text;
    }
    Engine::Testing::TestDataDir dir_;
    std::string shipped_;
};

TEST_F(OwnTables, AMissingTermOrTableReadsAsTheTermAndDamageIsSaidOncePerFile) {
    Write("de.json", R"({"name":"Deutsch","terms":{"FAILED":"VERLOREN","CLAIM":7}})");
    Write("fr.json", "{ not json");
    Engine::LogCapture log;
    Localization& l = Localization::Get();
    l.Reload();
    EXPECT_EQ(l.Codes(), (std::vector<std::string>{"en", "de"}));   // English without a file of its own
    ASSERT_TRUE(l.SetCurrent("de"));
    EXPECT_EQ(l.Translate("FAILED"), "VERLOREN");
    EXPECT_EQ(l.Translate("CHALLANGE"), "CHALLANGE");   // no entry: the term itself
    EXPECT_EQ(l.Translate("CLAIM"), "CLAIM");           // not a text: the term itself
    EXPECT_FALSE(l.SetCurrent("fr"));                     // a damaged table serves nothing
    EXPECT_FALSE(l.SetCurrent("xx"));
    EXPECT_EQ(l.CurrentCode(), "de");
    for (int i = 0; i < 3; ++i) l.Translate("FAILED");
    EXPECT_EQ(log.Count("fr.json is not used"), 1u);
    EXPECT_EQ(log.Count("entries of de.json are not texts"), 1u);
}

TEST_F(OwnTables, NoTablesAtAllLeavesEnglish) {
    Engine::LogCapture log;
    Localization::Get().Reload();
    EXPECT_EQ(Localization::Get().Codes(), std::vector<std::string>{"en"});
    EXPECT_EQ(Localization::Get().Translate("TAP TO PLAY"), "TAP TO PLAY");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no term tables"));
}

TEST(RightToLeft, HebrewIsReversedForDisplayWithItsNumbersAndLatinWordsAsTheyRead) {
    // U+05E9 U+05DC U+05D1 = "level": shown from its right end, the number after it on the left.
    EXPECT_EQ(Engine::ForDisplay("\xD7\xA9\xD7\x9C\xD7\x91 12"), "12 \xD7\x91\xD7\x9C\xD7\xA9");
    EXPECT_EQ(Engine::ForDisplay("\xD7\xA7\xD7\x91\xD7\x9C x3"), "x3 \xD7\x9C\xD7\x91\xD7\xA7");
    EXPECT_EQ(Engine::ForDisplay("LEVEL 12"), "LEVEL 12");   // nothing to reorder
    EXPECT_FALSE(Engine::HasRightToLeft("\xD0\xA3\xD0\xA0\xD0\x9E\xD0\x92\xD0\x95\xD0\x9D\xD0\xAC"));   // Cyrillic
    // A label draws the display order; its text keeps the reading order.
    Engine::Label label;
    label.text = "<b>\xD7\xA9\xD7\x9C\xD7\x91</b> 5";
    const auto runs = label.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, " 5");
    EXPECT_EQ(runs[1].text, "\xD7\x91\xD7\x9C\xD7\xA9");
    EXPECT_TRUE(runs[1].bold);
}

// --- the shipped tables ---------------------------------------------------------------

void CollectTexts(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        const auto type = j.find("type");
        const auto text = j.find("text");
        if (type != j.end() && *type == "Label" && text != j.end() && text->is_string()) out.insert(text->get<std::string>());
        for (const auto& [key, value] : j.items()) CollectTexts(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectTexts(value, out);
    }
}

/// Texts with a letter in them (numbers, money and symbols read the same in every language):
/// ASCII letters, or the lead bytes of the Latin, Greek, Cyrillic and Hebrew letters (symbols
/// such as the gear and the cross are three-byte sequences).
bool HasLetter(const std::string& s) {
    for (unsigned char c : s)
        if (std::isalpha(c) || (c >= 0xC3 && c <= 0xDB)) return true;
    return false;
}

TEST(ShippedTables, EveryLanguageTranslatesEveryTextPlacedInTheContent) {
    Localization& l = Localization::Get();
    l.Reload();
    std::set<std::string> texts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Engine::ContentFolder())) {
        const std::string path = entry.path().string();
        // The level files hold no labels, and are most of the content's bytes.
        if (entry.path().extension() != ".json" || path.find("/localization/") != std::string::npos ||
            path.find("/Levels/") != std::string::npos)
            continue;
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_discarded()) CollectTexts(doc, texts);
    }
    ASSERT_GT(texts.size(), 10u);
    const Engine::LanguageTable* english = l.Table("en");
    ASSERT_NE(english, nullptr);
    for (const std::string& text : texts) {
        if (HasLetter(text)) {
            EXPECT_TRUE(english->terms.count(text)) << "no term for the text \"" << text << "\"";
        }
    }
    const std::vector<std::string> codes = l.Codes();
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()),
              (std::set<std::string>{"en", "es", "de", "fr", "pt-BR", "ru", "tr", "he"}));
    for (const std::string& code : codes) {
        const Engine::LanguageTable* table = l.Table(code);
        for (const auto& [term, shown] : english->terms)
            EXPECT_TRUE(table->terms.count(term)) << code << " has no translation of \"" << term << "\"";
    }
    EXPECT_TRUE(l.Table("he")->rightToLeft);
}

} // namespace
