// What every shipped level needs so that a player can win it at all: each
// checkpoint can be cleared, and the way on is never blocked by the bodies of
// the enemies already shot.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Instantiate.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/player/Gun.h"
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

// Bullets fired at the same moment from the front each take a part of the body's
// outline; past six of them (seven came from three machine guns and a thrower)
// they cover it from head to feet and no pose within reach clears them all.
TEST_F(LevelPlayabilityTest, NoShippedCheckpointFiresMoreThanSixBulletsAtOnce) {
    int checkpoints = 0;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        ResetRun();
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr) << path;
        Engine::Transform* root = tmpl->Root()->transform();
        for (int c = 0; c < root->childCount(); ++c) {
            Engine::GameObject* group = root->GetChild(c)->gameObject();
            if (group->name().find("_Checkpoint") == std::string::npos) continue;
            ++checkpoints;
            int volley = 0;
            for (const EnemyRoot* enemy : group->GetComponentsInChildren<EnemyRoot>(true)) {
                int shots = 1;   // a throw or an arrow
                for (const Gun* gun : enemy->GetComponentsInChildren<Gun>(true))
                    shots = std::max(1, static_cast<int>(gun->EffectTransform.size()));   // one per muzzle
                volley += shots;
            }
            EXPECT_LE(volley, 6) << path << " " << group->name();
        }
    }
    EXPECT_GE(checkpoints, 25);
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
