// What every shipped level needs so that a player can win it at all: each
// checkpoint can be cleared, and the way on is never blocked by the bodies of
// the enemies already shot.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Instantiate.h"
#include "game/gameplay/level/LevelFlowFixture.h"

namespace LevelTesting {
namespace {

using LevelPlayabilityTest = LevelFlowTest;

// With DodgeAlways the enemies fire again after every dodge and the player never
// gets to shoot, so the checkpoint could never be cleared.
TEST_F(LevelPlayabilityTest, NoShippedLevelOpensWithACheckpointThatOnlyAsksForDodging) {
    int levels = 0;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        SCOPED_TRACE(path);
        ResetRun();
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr);
        const Level* level = tmpl->Root()->GetComponent<Level>();
        ASSERT_NE(level, nullptr);
        EXPECT_NE(level->PlayerDodgeAtFirstCP, PlayerDodge::DodgeAlways);
        ++levels;
    }
    EXPECT_GE(levels, 25);
}

// The player runs on over the checkpoint where its enemies fell; a body in the
// way would push it aside (off a beam) or stop it for good.
TEST_F(LevelPlayabilityTest, TheRunningPlayerPassesThroughEnemiesAndTheirBodies) {
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    const int player = Engine::LayerMask::NameToLayer("Player");
    ASSERT_GE(player, 0);
    for (const char* other : {"Enemy", "EnemyRagdoll"}) {
        SCOPED_TRACE(other);
        const int layer = Engine::LayerMask::NameToLayer(other);
        ASSERT_GE(layer, 0);
        EXPECT_TRUE(Engine::Physics::GetIgnoreLayerCollision(player, layer));
    }
    // What it still stands on and stops at.
    EXPECT_FALSE(Engine::Physics::GetIgnoreLayerCollision(player, Engine::LayerMask::NameToLayer("Default")));
}

} // namespace
} // namespace LevelTesting
