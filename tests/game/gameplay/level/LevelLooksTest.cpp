// The shipped level templates as they look: what is drawn matches what is
// stood on, the looks change nothing of play, and no prop stands where the
// player runs or where an enemy stands without ground under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Instantiate.h"
#include "game/gameplay/enemies/LevelProps.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

std::vector<std::string> ShippedTemplates() {
    std::vector<std::string> paths;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n)
        paths.push_back("Levels/Level" + std::to_string(n));
    for (int n = 1; Engine::Resources::Exists("Levels/Matrix" + std::to_string(n)); ++n)
        paths.push_back("Levels/Matrix" + std::to_string(n));
    return paths;
}

bool IsLook(const Engine::GameObject* o) { return o->name().rfind("Visual_", 0) == 0; }

// Distance in the ground plane from the segment a-b to a box.
float DistanceToBox(glm::vec2 a, glm::vec2 b, glm::vec2 boxMin, glm::vec2 boxMax) {
    float best = 1e9f;
    for (int i = 0; i <= 200; ++i) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / 200.0f);
        const glm::vec2 q = glm::clamp(p, boxMin, boxMax);
        best = std::min(best, glm::length(p - q));
    }
    return best;
}

// The solid piece of the track right under a point, if any.
const Engine::GameObject* GroundUnder(const glm::vec3& p) {
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(p + glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), hit, 1.1f,
                                  Engine::LayerMask::GetMask({"Default"}), Engine::QueryTriggerInteraction::Ignore))
        return nullptr;
    const Engine::GameObject* o = hit.gameObject();
    const Engine::GameObject* parent = o ? o->ParentObject() : nullptr;
    return parent && parent->name() == "Track" ? o : nullptr;
}

using LevelLooksTest = LevelFlowTest;

TEST_F(LevelLooksTest, EveryShippedLevelIsDrawnAsItIsStoodOnWithLooksThatChangeNothingOfPlay) {
    const std::vector<std::string> paths = ShippedTemplates();
    ASSERT_GE(paths.size(), 30u);
    UserPrefs::SetRemote(Remote::hostage_mod, 0);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ResetRun();
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr);
        Engine::GameObject* level = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        ASSERT_NE(level, nullptr);
        Frames(1);

        // Looks hold renderers and effects only: no collider, no behaviour of the game.
        for (Engine::Transform* t : level->GetComponentsInChildren<Engine::Transform>(true)) {
            const Engine::GameObject* o = t->gameObject();
            if (!IsLook(o)) continue;
            for (const auto& c : o->AllComponents()) {
                const std::string type = c->TypeName();
                EXPECT_TRUE(type == "Transform" || type == "MeshRenderer" || type == "ParticleSystem")
                    << o->name() << " carries a " << type;
            }
        }

        // Each piece of the track is drawn where its collider is (a beam's plank may
        // stand a little proud of it).
        const Engine::Transform* track = level->transform()->Find("Track");
        ASSERT_NE(track, nullptr);
        int pieces = 0;
        for (const Engine::Transform* piece : track->children()) {
            const auto* box = piece->GetComponent<Engine::BoxCollider>();
            if (!box) continue;
            ++pieces;
            const auto* drawn = piece->GetComponent<Engine::MeshRenderer>();
            ASSERT_NE(drawn, nullptr) << piece->gameObject()->name() << " is not drawn";
            ASSERT_TRUE(drawn->IsVisible());
            glm::vec3 lo, hi;
            drawn->WorldBounds(lo, hi);
            const Engine::Bounds solid = box->bounds();
            for (int axis : {0, 2}) {
                EXPECT_NEAR(lo[axis], solid.min()[axis], 1e-3f) << piece->gameObject()->name();
                EXPECT_NEAR(hi[axis], solid.max()[axis], 1e-3f) << piece->gameObject()->name();
            }
            EXPECT_NEAR(hi.y, solid.max().y, 0.05f) << piece->gameObject()->name() << ": the top one walks on";
        }
        EXPECT_GT(pieces, 0);

        // The player starts, every checkpoint lies and every enemy stands on the track.
        const Level* lv = level->GetComponent<Level>();
        ASSERT_NE(lv, nullptr);
        EXPECT_NE(GroundUnder(glm::vec3(0.0f)), nullptr) << "the start";
        std::vector<glm::vec2> way{{0.0f, 0.0f}};
        for (const Checkpoint* cp : lv->CheckpointList()) {
            const glm::vec3 at = cp->transform()->position();
            EXPECT_NE(GroundUnder(at), nullptr) << cp->gameObject()->ParentObject()->name();
            way.emplace_back(at.x, at.z);
            for (const Enemy* e : cp->Enemies()) {
                const Engine::Transform* root = e->transform()->parent() ? e->transform()->parent() : e->transform();
                EXPECT_NE(GroundUnder(root->position()), nullptr) << root->gameObject()->name() << " stands on nothing";
            }
        }

        // No prop of the set stands on the player's way from checkpoint to checkpoint;
        // flat things (platforms, lines) are run over.
        for (const Engine::MeshRenderer* r : level->GetComponentsInChildren<Engine::MeshRenderer>()) {
            if (!IsLook(r->gameObject()) || !r->IsVisible()) continue;
            // A van drives off as the run starts (its way out is checked with the props).
            if (r->GetComponentInParent<JetMoveHelper>(true)) continue;
            glm::vec3 lo, hi;
            r->WorldBounds(lo, hi);
            if (hi.y < 0.15f || lo.y > 2.0f) continue;
            for (size_t i = 0; i + 1 < way.size(); ++i)
                EXPECT_GT(DistanceToBox(way[i], way[i + 1], {lo.x, lo.z}, {hi.x, hi.z}), 0.35f)
                    << r->gameObject()->name() << " stands between checkpoints " << i << " and " << i + 1;
        }
        Engine::Destroy(level);
        Frames(1);
    }
}

} // namespace
} // namespace LevelTesting
