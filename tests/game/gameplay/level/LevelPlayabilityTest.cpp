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
#include "game/gameplay/enemies/EnemyRunForLife.h"
#include "game/gameplay/enemies/LevelProps.h"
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

// The player runs on over the checkpoint where its enemies fell, and past its
// freed hostage; a body in the way would push it aside (off a beam) or stop it
// for good.
TEST_F(LevelPlayabilityTest, TheRunningPlayerPassesThroughEnemiesAndTheirBodies) {
    ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable());
    const int player = Engine::LayerMask::NameToLayer("Player");
    ASSERT_GE(player, 0);
    for (const char* other : {"Enemy", "EnemyRagdoll", "Hostage"}) {
        SCOPED_TRACE(other);
        const int layer = Engine::LayerMask::NameToLayer(other);
        ASSERT_GE(layer, 0);
        EXPECT_TRUE(Engine::Physics::GetIgnoreLayerCollision(player, layer));
    }
    // What it still stands on and stops at.
    EXPECT_FALSE(Engine::Physics::GetIgnoreLayerCollision(player, Engine::LayerMask::NameToLayer("Default")));
}

// A hostage kneels beside the way on, never on it: the player passes it by and no
// shot at a guard on the way to it goes through the hostage by chance of the layout.
// A bystander stands and flees at the edge of the ground, never on the way on.
// Every beam has its two ends, or the careful walk never starts or never ends.
TEST_F(LevelPlayabilityTest, HostagesAndBystandersStayOffTheWayOnAndEveryBeamHasItsTwoEnds) {
    const auto flat = [](const Engine::Transform* t) { return glm::vec2(t->position().x, t->position().z); };
    int hostages = 0, bystanders = 0;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        SCOPED_TRACE(path);
        ResetRun();
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr);
        std::vector<Engine::GameObject*> groups;
        Engine::Transform* root = tmpl->Root()->transform();
        for (int c = 0; c < root->childCount(); ++c)
            if (root->GetChild(c)->gameObject()->name().find("_Checkpoint") != std::string::npos)
                groups.push_back(root->GetChild(c)->gameObject());
        for (size_t g = 0; g + 1 < groups.size(); ++g) {
            const Checkpoint* here = groups[g]->GetComponentInChildren<Checkpoint>(true);
            const Checkpoint* next = groups[g + 1]->GetComponentInChildren<Checkpoint>(true);
            ASSERT_TRUE(here && next);
            for (const Hostage* h : groups[g]->GetComponentsInChildren<Hostage>(true)) {
                ++hostages;
                const glm::vec2 a = flat(here->transform()), b = flat(next->transform()), p = flat(h->transform());
                const float along = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                EXPECT_GE(glm::length(p - (a + along * (b - a))), 1.0f) << groups[g]->name();
            }
            for (const EnemyRunForLife* b : groups[g]->GetComponentsInChildren<EnemyRunForLife>(true)) {
                const glm::vec2 a = flat(here->transform()), c = flat(next->transform());
                for (const Engine::Transform* t : {b->transform(), b->EnemyRunPoint.Get()}) {
                    ASSERT_NE(t, nullptr) << groups[g]->name() << ": a bystander with nowhere to run";
                    const glm::vec2 p = flat(t);
                    const float along = glm::clamp(glm::dot(p - a, c - a) / glm::dot(c - a, c - a), 0.0f, 1.0f);
                    EXPECT_GE(glm::length(p - (a + along * (c - a))), 1.5f) << groups[g]->name();
                }
            }
        }
        for (const EnemyRunForLife* b : tmpl->Root()->GetComponentsInChildren<EnemyRunForLife>(true)) {
            ++bystanders;
            // It flees along the edge it stands at, never across the way in.
            ASSERT_TRUE(b->EnemyRunPoint);
            const glm::vec3 from = b->transform()->localPosition(), to = b->EnemyRunPoint->localPosition();
            EXPECT_GT(from.x * to.x, 4.0f) << "same side, away from the middle";
        }
        const bool beam = tmpl->Root()->transform()->Find("Track/Beam") != nullptr;
        int entrances = 0, exits = 0;
        for (const BeamTrigger* t : tmpl->Root()->GetComponentsInChildren<BeamTrigger>(true))
            ++(t->IsEntrance ? entrances : exits);
        EXPECT_EQ(entrances, beam ? 1 : 0);
        EXPECT_EQ(exits, beam ? 1 : 0);
    }
    EXPECT_GE(hostages, 25);
    EXPECT_GE(bystanders, 10);
}

} // namespace
} // namespace LevelTesting
