// Failure messages name enumeration values and spell out vectors (see TestPrinting.h).
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/GameStates.h"
#include "game/GameTypes.h"
#include "game/persistence/PrefType.h"

namespace {

TEST(TestPrintingTest, VectorsPrintTheirComponents) {
    EXPECT_EQ(::testing::PrintToString(glm::vec3(0.5f, 1.0f, -0.25f)), "(0.5, 1, -0.25)");
    EXPECT_EQ(::testing::PrintToString(glm::vec2(2.0f, 3.0f)), "(2, 3)");
    EXPECT_EQ(::testing::PrintToString(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), "quat(w 1, 0, 0, 0)");
}

TEST(TestPrintingTest, EnumerationValuesPrintByNameWithTheirNumber) {
    EXPECT_EQ(::testing::PrintToString(PrefType::Money), "Money (4)");
    EXPECT_EQ(::testing::PrintToString(GameState::GameRunning), "GameRunning (1)");
    EXPECT_EQ(::testing::PrintToString(static_cast<PrefType>(999)), "(no name) 999");
    // Inside containers and optionals too, as EXPECT_EQ prints them.
    EXPECT_EQ(::testing::PrintToString(std::vector<PlayerState>{PlayerState::Dodging}), "{ Dodging (" +
              std::to_string(static_cast<int>(PlayerState::Dodging)) + ") }");
}

} // namespace
