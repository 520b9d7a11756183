// Failure messages name enumeration values (see EnumPrinting.h).
#include <gtest/gtest.h>

#include "game/GameStates.h"
#include "game/GameTypes.h"
#include "game/persistence/PrefType.h"

namespace {

TEST(EnumPrintingTest, ValuesPrintByNameWithTheirNumber) {
    EXPECT_EQ(::testing::PrintToString(PrefType::Money), "Money (4)");
    EXPECT_EQ(::testing::PrintToString(GameState::GameRunning), "GameRunning (1)");
    EXPECT_EQ(::testing::PrintToString(static_cast<PrefType>(999)), "(no name) 999");
    // Inside containers and optionals too, as EXPECT_EQ prints them.
    EXPECT_EQ(::testing::PrintToString(std::vector<PlayerState>{PlayerState::Dodging}), "{ Dodging (" +
              std::to_string(static_cast<int>(PlayerState::Dodging)) + ") }");
}

} // namespace
