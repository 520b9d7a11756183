// The changes of pose the game makes in a level, played at 60 frames a second
// through the same calls the game makes: the player's animator from the run to
// each aim and back, the enemy's through its rig adapter from the idle to the
// aim, into cover moves, up again and flinching. Every change blends, so no bone
// of a body jumps between two frames further than a quick limb moves in one (a
// layer swapped in one frame moves the hands three quarters of a metre).
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/gameplay/enemies/EnemyRig.h"

namespace {

using namespace Engine;

// Takes the clips' events (footsteps, the throw's release): nothing to answer them here.
struct EventSink : Behaviour {
    bool OnMessage(const std::string&, const std::any&) override { return true; }
};

void Descendants(Transform* t, std::vector<Transform*>& out) {
    for (int i = 0; i < t->childCount(); ++i) {
        out.push_back(t->GetChild(i));
        Descendants(t->GetChild(i), out);
    }
}

// One thing the game does to a character, then how long it plays.
struct PoseStep {
    std::string trigger;   // empty: none
    int layer = -1;        // with weight: a layer turned on or off
    float weight = 0.0f;
    double seconds = 0.5;
};

class PoseBlend : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }
};

TEST_F(PoseBlend, TheRunAimAndCoverPosesBlendWithoutPops) {
    constexpr double kFrame = 1.0 / 60.0;
    // The run's own feet and hands move up to 0.16 m a frame; a pop is several times that.
    constexpr float kMostPerFrame = 0.25f;
    struct Sequence {
        const char* controller;
        bool enemy;   // driven through the enemy's rig adapter, as the enemy drives it
        std::vector<PoseStep> steps;
    };
    const std::vector<Sequence> sequences = {
        {"Animators/Player", false, {{"Run"}, {"Aim_Pistol"}, {"Run"}, {"Aim_MachineGun"}, {"Idle"}, {"Aim_Uzi"},
                                     {"Run"}, {"Aim_Shotgun"}, {"Run"}}},
        // Unaware on the idle layer; aware: the idle layer off and the aim on in the same frame.
        {"Animators/Enemy", true, {{"Stand_IdleGibiAyaktaDuruyor", 2, 1.0f}, {"", 2, 0.0f, 0.0}, {"", 1, 1.0f},
                                   {"", 1, 0.0f}, {"Cover_Crouch_YereComelme", -1, 0, 1.5},
                                   {"Stand_IdleGibiAyaktaDuruyor", 1, 1.0f}, {"", 1, 0.0f},
                                   {"Cover_WalkBack", -1, 0, 1.5}, {"Stand_IdleGibiAyaktaDuruyor", 1, 1.0f},
                                   {"Flinch"}, {"Cover_ProneRoll_YerdeSagaYuvarlanma", 1, 0.0f, 1.5},
                                   {"Stand_IdleGibiAyaktaDuruyor", 1, 1.0f}}},
    };
    for (const Sequence& seq : sequences) {
        GameObject* go = GameObject::Create("Character");
        go->AddComponent<HumanoidRig>();
        go->AddComponent<EventSink>();
        auto* a = go->AddComponent<Animator>(seq.controller);
        ASSERT_NE(a->controller(), nullptr) << seq.controller;
        std::unique_ptr<IEnemyAnimator> adapter = seq.enemy ? AdaptAnimator(a) : nullptr;
        a->applyRootMotion = false;   // the pose alone: the body's travel is not a pop
        std::vector<Transform*> bones;
        Descendants(go->transform(), bones);
        ASSERT_FALSE(bones.empty());
        for (int i = 0; i < 30; ++i) a->Advance(kFrame);   // settled in the default state
        std::vector<glm::vec3> last;
        for (Transform* b : bones) last.push_back(b->position());
        for (const PoseStep& step : seq.steps) {
            if (step.layer >= 0) {
                if (adapter) adapter->SetLayerWeight(step.layer, step.weight);
                else a->SetLayerWeight(step.layer, step.weight);
            }
            if (!step.trigger.empty()) {
                if (adapter) adapter->SetTrigger(step.trigger);
                else a->SetTrigger(step.trigger);
            }
            if (adapter) adapter->SetApplyRootMotion(false);
            float most = 0.0f;
            std::string which;
            for (int f = 0; f < static_cast<int>(step.seconds / kFrame); ++f) {
                a->Advance(kFrame);
                for (size_t i = 0; i < bones.size(); ++i) {
                    const float moved = glm::distance(bones[i]->position(), last[i]);
                    if (moved > most) {
                        most = moved;
                        which = bones[i]->gameObject()->name();
                    }
                    last[i] = bones[i]->position();
                }
            }
            EXPECT_LE(most, kMostPerFrame)
                << seq.controller << " after " << (step.trigger.empty() ? "nothing new" : step.trigger)
                << (step.layer >= 0 ? ", layer " + std::to_string(step.layer) + " to " + std::to_string(step.weight) : "")
                << ": " << which << " jumped " << most << " m in one frame";
        }
        DestroyImmediate(go);
    }
}

} // namespace
