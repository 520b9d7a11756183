// What every shipped level needs so that a player can win it at all: each
// checkpoint can be cleared, and the way on is never blocked by the bodies of
// the enemies already shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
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

// The props round the run never stand in it: fragile crates beside the guards, off the
// way on; the van that crosses the first leg and the scrolling roads hold no collider
// the player could run into; and there are enough of each to be met. Past level 40
// the levels hold more checkpoints and more such props than the first twenty.
TEST_F(LevelPlayabilityTest, PropsStayOffTheWayOnAndLateLevelsHoldMoreOfThem) {
    const auto flat = [](const Engine::Transform* t) { return glm::vec2(t->position().x, t->position().z); };
    int fragile = 0, vehicles = 0, roads = 0, rain = 0;
    double earlyStops = 0, lateStops = 0, earlyProps = 0, lateProps = 0;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        SCOPED_TRACE(path);
        ResetRun();
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr);
        Engine::GameObject* root = tmpl->Root();
        std::vector<glm::vec2> way{glm::vec2(0.0f)};
        for (const Checkpoint* c : root->GetComponentsInChildren<Checkpoint>(true)) way.push_back(flat(c->transform()));
        const auto offTheWay = [&](glm::vec2 p) {
            float nearest = 1e9f;
            for (size_t i = 0; i + 1 < way.size(); ++i) {
                const glm::vec2 a = way[i], b = way[i + 1];
                const float along = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                nearest = std::min(nearest, glm::length(p - (a + along * (b - a))));
            }
            return nearest;
        };
        int props = 0;
        for (const FragileProp* f : root->GetComponentsInChildren<FragileProp>(true)) {
            ++fragile, ++props;
            EXPECT_GE(offTheWay(flat(f->transform())), 1.2f) << f->gameObject()->name();
            EXPECT_EQ(f->gameObject()->tag(), "DestroyableObject") << "what the player's shot breaks";
        }
        for (const JetMoveHelper* v : root->GetComponentsInChildren<JetMoveHelper>(true)) {
            ++vehicles;
            EXPECT_TRUE(v->GetComponentsInChildren<Engine::Collider>(true).empty()) << "a van the player could hit";
            // Where the drive leaves it: well clear of the way, before the player comes by.
            const Engine::Transform* route = v->transform()->parent();
            ASSERT_NE(route, nullptr);
            const glm::vec3 end = route->TransformPoint(v->transform()->localPosition() + glm::vec3(0, 0, v->moveMiktari));
            EXPECT_GE(offTheWay(glm::vec2(end.x, end.z)), 5.0f) << "the van drives off the way";
            EXPECT_LE(v->moveDelay + v->moveTime, 1.6f);
        }
        for (const Roadmovehelper* r : root->GetComponentsInChildren<Roadmovehelper>(true)) {
            ++roads;
            EXPECT_TRUE(r->GetComponentsInChildren<Engine::Collider>(true).empty());
            EXPECT_LT(r->transform()->position().y, -5.0f) << "far below the run";
        }
        rain += static_cast<int>(root->GetComponentsInChildren<Rain>(true).size());
        props += static_cast<int>(root->GetComponentsInChildren<ExplodingObject>(true).size());
        const double stops = static_cast<double>(way.size() - 1);
        if (n <= 20) earlyStops += stops, earlyProps += props;
        if (n > 40) lateStops += stops, lateProps += props;
    }
    EXPECT_GE(fragile, 10);
    EXPECT_GE(vehicles, 5);
    EXPECT_GE(roads, 10);   // two lanes a road
    EXPECT_GE(rain, 5);
    EXPECT_GT(lateStops / 30.0, earlyStops / 20.0);
    EXPECT_GT(lateProps / 30.0, earlyProps / 20.0);
}

} // namespace
} // namespace LevelTesting
