/*
 * Checks the exact text and level of log lines, and three small types next to them: a log builder
 * that records settings, an event sender with chained calls, and optional values that print
 * themselves. A LogCapture collects what is logged while it exists, so the tests create it before
 * the first call and read its lines at the end. The plain log calls put the caller's class name in
 * front of the message; the bold and stated forms do not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/Clock.h"
#include "core/util/GameEventApi.h"
#include "core/util/Log.h"
#include "core/util/Optional.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

using namespace Tolvar::Core;
using Engine::LogLevel;

namespace LogTests {

class LevelLoader {
public:
    // The method is const, so the pointer passed as caller is const too. The prefix must still be
    // the bare class name, without namespace or qualifier.
    void Run(int count) const {
        Log::Info(this, "Loaded");
        Log::Warning(this, "Slow");
        Log::Error(this, "Broken");
        // With 2, "three" and 1.5 this gives "2 of three {braces} 1.5 2". Doubled braces come out
        // as single ones, an argument may be used twice, and the F2 format leaves the integer as
        // 2.
        Log::InfoFormat(this, "{0} of {1} {{braces}} {2} {0:F2}", count, "three", 1.5f);
    }
};

class Base {
public:
    // The name comes from the static type of this, which is Base even when the object is a
    // Derived. The expected line therefore starts with "Base".
    void Report() { Log::Info(this, "from the base"); }
};
class Derived : public Base {};

} // namespace LogTests

namespace {

std::vector<Engine::LogLine> Lines(const Engine::LogCapture& capture) { return capture.Lines(); }

TEST(Log, LinesCarryTheCallersClassAndTheLevel) {
    Engine::LogCapture capture;
    LogTests::LevelLoader().Run(2);
    LogTests::Derived().Report();
    Log::Info(Log::Of<Tolvar::Core::Clock>(), "static");
    Log::Warning(LogCaller("ScreenFader"), "named");
    Log::Error("no caller");
    // The numbers choose the arguments, so "b" comes before "a". There is no argument 7, and {7}
    // stays in the text as written instead of raising an error.
    Log::InfoFormat("{1}{0}{7}", "a", "b");

    struct Expected {
        LogLevel level;
        std::string text;
    };
    std::vector<Expected> expected{
        {LogLevel::Info, "LevelLoader: Loaded"},
        {LogLevel::Warning, "LevelLoader: Slow"},
        {LogLevel::Error, "LevelLoader: Broken"},
        {LogLevel::Info, "LevelLoader: 2 of three {braces} 1.5 2"},
        {LogLevel::Info, "Base: from the base"},
        {LogLevel::Info, "Clock: static"},
        {LogLevel::Warning, "ScreenFader: named"},
        {LogLevel::Error, "Not Found: no caller"},
        {LogLevel::Info, "Not Found: ba{7}"},
    };
    auto lines = Lines(capture);
    // Stops the test on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
    }
}

TEST(Log, BoldAndStatedFormsHaveNoPrefix) {
    Engine::LogCapture capture;
    Log::InfoBold("Gun set : Uzi");
    Log::InfoStated("LEVEL 3");
    LogTests::Base base;
    // The bold form accepts a caller but leaves it out of the text.
    Log::InfoBold(&base, "same");

    auto lines = Lines(capture);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<b>Gun set : Uzi</b>");
    EXPECT_EQ(lines[1].text, "<b> **************************** LEVEL 3 **************************** </b>");
    EXPECT_EQ(lines[2].text, "<b>same</b>");
    for (const auto& line : lines) EXPECT_EQ(line.level, LogLevel::Info);
}

TEST(LogBuilder, RecordsSettingsAndWritesNothing) {
    Engine::LogCapture capture;
    LogBuilder builder;
    // The setters return the builder itself through its interface, which the address comparison
    // below confirms. Build adds no line to the capture.
    ILogBuilder& chained = builder.SetMessage("hello").SetLogType(LogType::Warning).SetColor(LogColor::Green).Bold();
    chained.Stated().Build();

    EXPECT_EQ(&chained, &builder);
    EXPECT_EQ(builder.Message(), "hello");
    EXPECT_EQ(builder.GetLogType(), LogType::Warning);
    EXPECT_EQ(builder.GetColor(), LogColor::Green);
    EXPECT_TRUE(builder.IsBold());
    EXPECT_TRUE(builder.IsStated());
    EXPECT_TRUE(capture.Lines().empty());

    LogBuilder made("m", LogType::Error, LogColor::Red);
    EXPECT_EQ(made.GetLogType(), LogType::Error);
    EXPECT_FALSE(made.IsBold());
}

TEST(GameEventApi, ChainsAndResets) {
    GameEventApi api;
    IEventSender& sender = api;
    // The flags go in the order AppsFlyer, Firebase, GameAnalytics, Facebook. Alternating them
    // makes a swap of two neighbours visible.
    sender.SetEventOwner(true, false, true, false).SetEvent("level_end", 3.5f).SendEvent();
    EXPECT_TRUE(api.IsAppsFlyer());
    EXPECT_FALSE(api.IsFirebase());
    EXPECT_TRUE(api.IsGameAnalytics());
    EXPECT_FALSE(api.IsFacebook());
    EXPECT_EQ(api.EventName(), "level_end");
    EXPECT_EQ(api.Value(), 3.5f);

    api.SetEvent("other");
    EXPECT_EQ(api.Value(), 3.5f);  // the name alone leaves the value
    // A reset empties the value rather than setting it to zero, and clears the name and the owner
    // flags.
    api.ResetEventApi();
    EXPECT_EQ(api.EventName(), "");
    EXPECT_FALSE(api.Value().has_value());
    EXPECT_FALSE(api.IsAppsFlyer() || api.IsGameAnalytics());
}

TEST(Optional, TextForms) {
    EXPECT_EQ(Optional<int>().ToString(), "[No Value]");
    EXPECT_EQ(OptionalInt(5).ToString(), "5");
    // The second argument says whether the value is in use; without it the stored 5 is not
    // printed.
    EXPECT_EQ(OptionalInt(5, false).ToString(), "[No Value]");
    EXPECT_EQ(OptionalFloat(0.1f).ToString(), "0.1");
    EXPECT_EQ(OptionalString("abc").ToString(), "abc");
    EXPECT_EQ(OptionalVector3(glm::vec3(1, 2.5f, -3)).ToString(), "(1.00, 2.50, -3.00)");
    // Vector components are rounded to two decimals, so 0.126 prints as 0.13, while a single float
    // prints without padding.
    EXPECT_EQ(OptionalVector2(glm::vec2(0.126f, 2)).ToString(), "(0.13, 2.00)");

    OptionalFloat f;
    // Storing a value does not switch it on. The 2 is kept, though, and appears as soon as
    // SetUseValue(true) is called.
    f.SetValue(2);
    EXPECT_EQ(f.ToString(), "[No Value]");
    f.SetUseValue(true);
    EXPECT_EQ(f.ToString(), "2");
    const Optional<>& base = f;  // every optional shares the empty base
    (void)base;
}

TEST(Optional, SceneReferencesPrintTheirObjectsName) {
    Engine::World::Get().Reset();
    Engine::GameObject* go = Engine::GameObject::Create("Crate");
    OptionalSceneObject object(go);
    EXPECT_EQ(object.ToString(), "Crate");
    Engine::DestroyImmediate(go);
    // The optional is still in use, but its object is gone, so it prints "null" and not "[No
    // Value]".
    EXPECT_EQ(object.ToString(), "null");
    EXPECT_EQ(OptionalBehaviour().ToString(), "[No Value]");
    Engine::World::Get().Reset();
}

} // namespace
