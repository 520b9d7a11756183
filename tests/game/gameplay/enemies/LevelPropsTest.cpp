// The props the level templates place: an explosive barrel between two
// checkpoints' enemies, a beam's two ends, and the enemies' one freeze widget.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/enemies/LevelProps.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

class LevelPropsTest : public LevelFlowTest {
protected:
    void StartRun(const std::vector<int>& enemiesPer) {
        UserPrefs::SetLevelNo(2, false);
        gm_ = MakeManager();
        built_ = BuildLevel(enemiesPer);
        StandInManager(built_.level);
        // Bodies the explosion can find.
        for (auto& checkpoint : built_.enemies)
            for (EnemyDouble* e : checkpoint) e->gameObject()->AddComponent<Engine::CapsuleCollider>();
        Frames(1);
        gm_->TappedToStart();
    }
    static ExplodingObject* MakeBarrel(glm::vec3 at, float radius) {
        Engine::GameObject* o = Engine::GameObject::Create("ExplosiveBarrel");
        o->SetTag("ExplodableObject");
        o->transform()->SetPosition(at);
        o->AddComponent<Engine::CapsuleCollider>();
        ExplodingObject* barrel = o->AddComponent<ExplodingObject>();
        barrel->ExplosionRadius = radius;
        return barrel;
    }

    GameManager* gm_ = nullptr;
    BuiltLevel built_;
};

TEST_F(LevelPropsTest, AShotBarrelKillsOnlyTheFoughtCheckpointsEnemiesAndThrowsLooseBodies) {
    StartRun({2, 1});
    built_.shooters[0]->TriggerEntered(PlayerObject());
    // Checkpoint groups stand 16 apart; the barrel between the first two reaches both.
    Engine::Ref<ExplodingObject> barrel(MakeBarrel({0, 0, 24}, 12));
    Engine::GameObject* crate = Engine::GameObject::Create("Crate");
    crate->transform()->SetPosition({1, 0.5f, 27});
    crate->AddComponent<Engine::BoxCollider>();
    Engine::Rigidbody* body = crate->AddComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    Engine::GameObject* far = Engine::GameObject::Create("FarCrate");
    far->transform()->SetPosition({0, 0.5f, 60});
    far->AddComponent<Engine::BoxCollider>();
    Engine::Rigidbody* farBody = far->AddComponent<Engine::Rigidbody>();
    farBody->SetUseGravity(false);
    Frames(1);

    ASSERT_TRUE(ExplodingProps::IsInstalled()) << "a barrel in the scene answers the shot";
    ExplodingProps::Get().Explode(barrel->gameObject());
    for (EnemyDouble* e : built_.enemies[0]) EXPECT_FALSE(e->IsEnemyAlive());
    EXPECT_TRUE(built_.enemies[1][0]->IsEnemyAlive()) << "a later checkpoint's enemy is not fought yet";
    EXPECT_GT(body->velocity().z, 0.1f) << "thrown away from the barrel";
    EXPECT_EQ(farBody->velocity(), glm::vec3(0.0f)) << "out of reach";

    Frames(1);
    EXPECT_FALSE(barrel) << "spent";
    EXPECT_FALSE(ExplodingProps::IsInstalled());
}

TEST_F(LevelPropsTest, TheBeamsEndsStartAndEndTheWalkOnlyForThePlayer) {
    StartRun({1});
    // The beam walk reads the player's own flag; the ends need the real controller.
    Engine::GameObject* playerGo = Engine::GameObject::Create("RealPlayer");
    playerGo->SetTag("Player");
    PlayerController* player = playerGo->AddComponent<PlayerController>();
    auto end = [](bool entrance) {
        Engine::GameObject* o = Engine::GameObject::Create(entrance ? "BeamEntrance" : "BeamExit");
        o->AddComponent<Engine::BoxCollider>()->SetIsTrigger(true);
        BeamTrigger* t = o->AddComponent<BeamTrigger>();
        t->IsEntrance = entrance;
        return o;
    };
    Engine::GameObject* entrance = end(true);
    Engine::GameObject* exit = end(false);
    Engine::GameObject* stranger = Engine::GameObject::Create("Crate");

    entrance->GetComponent<BeamTrigger>()->TriggerEntered(stranger);
    EXPECT_FALSE(player->OnBeam());
    entrance->GetComponent<BeamTrigger>()->TriggerEntered(playerGo);
    EXPECT_TRUE(player->OnBeam());
    exit->GetComponent<BeamTrigger>()->TriggerEntered(playerGo);
    EXPECT_FALSE(player->OnBeam());
}

} // namespace
} // namespace LevelTesting
