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
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    RemoteConfig& rc = RemoteConfig::GetInstance();
    Engine::Testing::TestDataDir data_;
};

TEST_F(RemoteConfigTest, EveryGetterReturnsExactlyItsDefaultWithoutARemoteValue) {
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
        const std::string quoted = std::string("\"") + c.key + "\"";
        EXPECT_EQ(log.Count(quoted), 1u) << c.key;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, path + ": the value of " + quoted)) << c.key;
    }
}

TEST_F(RemoteConfigTest, MalformedOrMissingFilesWarnOnceAndLeaveDefaults) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"{\"ammo_count\": 25,", "is not valid JSON"},
        {"[1, 2, 3]", "must hold one JSON object"},
        {"", "is not valid JSON"},
    };
    for (const Case& c : cases) {
        rc.Reset();
        std::string path = Write("bad.json", c.text);
        Engine::LogCapture log;
        EXPECT_FALSE(rc.LoadFromFile(path));
        EXPECT_EQ(rc.GetInt("ammo_count", 20), 20);
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0].text.rfind("RemoteConfig: " + path + " " + c.message, 0), 0u) << c.text;
        EXPECT_TRUE(rc.IsLoaded()) << "a broken file still ends the wait for values";
    }
    rc.Reset();
    Engine::LogCapture log;
    EXPECT_FALSE(rc.LoadFromFile(data_.File("nowhere.json")));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "cannot read " + data_.File("nowhere.json")));
}

TEST_F(RemoteConfigTest, LoadedNotificationOncePerListenerOnTheDispatchingThread) {
    std::vector<std::string> calls;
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
    EXPECT_EQ(calls, (std::vector<std::string>{"early:3", "late"}));
}

TEST_F(RemoteConfigTest, AListenerMayRegisterAnotherAndRemovedOnesAreNotCalled) {
    int inner = 0, removed = 0;
    int id = rc.AddLoadedListener([&] { ++removed; });
    rc.AddLoadedListener([&] { rc.AddLoadedListener([&] { ++inner; }); });
    rc.RemoveLoadedListener(id);
    rc.LoadDefaultFile();  // no file in the data folder: defaults, still announced
    rc.DispatchPendingNotifications();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(removed, 0);
}

} // namespace
