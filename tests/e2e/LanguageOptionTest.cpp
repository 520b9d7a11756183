// evade --language CODE and --debug-panel from the command line.
#include <gtest/gtest.h>

#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

// These runs check that --language accepts only the listed codes, belongs to game runs and loads
// its tables without complaint.
TEST(LanguageOption, AnUnknownCodeIsAUsageErrorThatListsTheLanguages) {
    Result r = RunEvade("--headless --frames 1 --language xx");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--language: expected one of en, de, es, fr, he, pt-BR, ru, tr, got 'xx'"), std::string::npos)
        << r.err;
    // The code de is valid here, so the refusal can only come from the option being used with a
    // profile command.
    Result profile = RunEvade("profile show --language de");
    EXPECT_EQ(profile.status, 2) << "a profile command takes no option of a game run";
}

TEST(LanguageOption, ARunInHebrewWithThePanelPlaysWithoutAWarning) {
    Result r = RunEvade("--headless --frames 90 --language he --debug-panel --ads watch --quiet");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    // Warnings still appear under --quiet, so a problem with the tables would show up here.
    EXPECT_EQ(r.err.find("Localization"), std::string::npos) << "the shipped tables load without a warning: " << r.err;
}
