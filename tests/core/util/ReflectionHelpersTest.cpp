/*
 * Checks that static values registered under a type and a name can be read back from an object,
 * through base types and along dotted names. The registry is shared by the whole process, so the
 * fixture clears and refills it before a test and clears it again afterwards. The tests judge both
 * the value returned and the log lines, which show the lookups that were made.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/ReflectionHelpers.h"
#include "engine/platform/Log.h"

using namespace Tolvar::Utils;

namespace {

struct Settings {
    static int Volume;
};
// The fixture does not put this value back, so a test that depends on it sets it first.
int Settings::Volume = 3;

struct Shooter {};
struct Sniper : Shooter {};

class ReflectionHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticProperties::Clear();
        StaticProperties::Register<Shooter>("ANIM_AIM_PISTOL", "AimPistol");
        // No Settings object exists: the typed null pointer only tells the walk which type to
        // search for the next part of a dotted name.
        StaticProperties::Register<Shooter>("Settings", [] { return std::any(static_cast<const Settings*>(nullptr)); });
        StaticProperties::Register<Settings>("Volume", [] { return std::any(Settings::Volume); });
        // This name is registered but its getter yields an empty any, which is a different case
        // from a name that is not found.
        StaticProperties::Register<Sniper>("Nothing", [] { return std::any(); });
        // Without this link a Sniper would not find ANIM_AIM_PISTOL, which is registered for
        // Shooter alone.
        StaticProperties::RegisterBase<Sniper, Shooter>();
    }
    void TearDown() override { StaticProperties::Clear(); }
    Sniper sniper;
    Shooter shooter;
};

TEST_F(ReflectionHelpersTest, ReadsRegisteredStaticsThroughBasesAndDottedNames) {
    Engine::LogCapture capture;
    EXPECT_EQ(ReflectionHelpers::GetPropValue<std::string>(&sniper, "ANIM_AIM_PISTOL"), "AimPistol");

    Settings::Volume = 8;  // read when asked for, not when registered
    EXPECT_EQ(ReflectionHelpers::GetPropValue<int>(&shooter, "Settings.Volume"), 8);
    EXPECT_EQ(capture.Count("ReflectionHelpers: Getting property of : Settings"), 1u);
    EXPECT_EQ(capture.Count("ReflectionHelpers: Getting property of : Volume"), 1u);
    EXPECT_EQ(capture.Count("Prop info is null"), 0u);
}

TEST_F(ReflectionHelpersTest, MissingPropertiesGiveNothingAndSayWhich) {
    Engine::LogCapture capture;
    EXPECT_EQ(ReflectionHelpers::GetPropValue<std::string>(&sniper, "ANIM_AIM_M4A1SILENCED"), std::nullopt);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Info, "ReflectionHelpers: Prop info is null : ANIM_AIM_M4A1SILENCED"));

    // The base does not see the derived class's properties.
    EXPECT_FALSE(ReflectionHelpers::GetPropValue(&shooter, "Nothing").has_value());
    // An empty value on the way stops the walk without a further lookup.
    capture.Clear();
    EXPECT_FALSE(ReflectionHelpers::GetPropValue(&sniper, "Nothing.Volume").has_value());
    EXPECT_EQ(capture.Count("Getting property of : Volume"), 0u);
    // No object, no lookup.
    EXPECT_FALSE(ReflectionHelpers::GetPropValue(static_cast<const Shooter*>(nullptr), "ANIM_AIM_PISTOL").has_value());
    EXPECT_FALSE(ReflectionHelpers::GetPropValue(std::any(), "ANIM_AIM_PISTOL").has_value());
}

TEST_F(ReflectionHelpersTest, AValueOfAnotherTypeIsACastError) {
    // The name is found and holds text, so asking for int throws; nullopt is kept for a name that
    // is missing.
    EXPECT_THROW(ReflectionHelpers::GetPropValue<int>(&sniper, "ANIM_AIM_PISTOL"), Tolvar::Core::InvalidCastException);
}

} // namespace
