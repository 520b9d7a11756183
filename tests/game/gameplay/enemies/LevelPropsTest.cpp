// The props the level templates place: an explosive barrel between two
// checkpoints' enemies, a beam's two ends, fragile crates and what their pieces
// kill, scrolling roads, a van that drives off, the rain and pooled effects.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPools.h"
#include "engine/render/Renderers.h"
#include "game/gameplay/enemies/EnemyRoot.h"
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

// A road placed half a cycle back moves half the distance in half the time, is put at
// its holder's origin and loops over the full distance from there; a road on another
// axis stands still.
TEST_F(LevelPropsTest, AFirstRoadMovesHalfwayOnceThenLoopsFromItsHoldersOrigin) {
    StartRun({1});
    auto road = [](bool first, Roadmovehelper::Axis axis) {
        Engine::GameObject* holder = Engine::GameObject::Create("Road");
        holder->transform()->SetPosition({0, 0, 100});
        Engine::GameObject* marks = Engine::GameObject::Create("Marks", holder->transform());
        marks->transform()->SetLocalPosition({0, 0, first ? -2.0f : 0.0f});
        marks->SetActive(false);
        Roadmovehelper* r = marks->AddComponent<Roadmovehelper>();
        r->time = 1.0f;
        r->distance = 4.0f;
        r->firstRoad = first;
        r->currentAxis = axis;
        marks->SetActive(true);
        return marks->transform();
    };
    Engine::Transform* first = road(true, Roadmovehelper::Axis::z);
    Engine::Transform* plain = road(false, Roadmovehelper::Axis::z);
    Engine::Transform* sideways = road(false, Roadmovehelper::Axis::x);

    Seconds(0.25);
    EXPECT_NEAR(first->localPosition().z, -1.0f, 0.15f) << "a quarter of the way at half the pace";
    EXPECT_NEAR(plain->localPosition().z, 1.0f, 0.15f);
    Seconds(0.5);   // 0.75 s: the half move is over, the loop a quarter in
    EXPECT_NEAR(first->localPosition().z, 1.0f, 0.15f);
    Seconds(0.5);   // 1.25 s: the plain road has wrapped round once
    EXPECT_NEAR(plain->localPosition().z, 1.0f, 0.15f);
    EXPECT_NEAR(first->localPosition().z, 3.0f, 0.15f);
    Seconds(0.5);   // 1.75 s
    EXPECT_NEAR(first->localPosition().z, 1.0f, 0.15f) << "wrapped back to the holder's origin";
    EXPECT_EQ(sideways->localPosition(), glm::vec3(0.0f));
}

// The van waits for the run, drives its distance along its holder's Z once, and
// leaves its riders where the drive put them.
TEST_F(LevelPropsTest, AVehicleDrivesOffOnceTheRunStartsAndLeavesItsRiders) {
    UserPrefs::SetLevelNo(2, false);
    gm_ = MakeManager();
    built_ = BuildLevel({1});
    StandInManager(built_.level);
    Engine::GameObject* route = Engine::GameObject::Create("VehicleRoute");
    route->transform()->SetPosition({0, 0, 5});
    route->transform()->SetRotation(glm::quat(glm::radians(glm::vec3(0, 90, 0))));   // its Z is the world's +x
    Engine::GameObject* van = Engine::GameObject::Create("Vehicle", route->transform());
    Engine::GameObject* rider = Engine::GameObject::Create("Rider", van->transform());
    JetMoveHelper* drive = van->AddComponent<JetMoveHelper>();
    drive->moveMiktari = 6;
    drive->moveTime = 1;
    drive->enemyList.emplace_back(rider);
    Frames(2);
    EXPECT_NEAR(van->transform()->position().x, 0.0f, 1e-4f) << "parked until the run starts";

    gm_->TappedToStart();
    Seconds(0.5);
    EXPECT_GT(van->transform()->position().x, 2.0f);
    EXPECT_EQ(rider->transform()->parent(), van->transform()) << "still riding";
    Seconds(1.0);
    EXPECT_NEAR(van->transform()->position().x, 6.0f, 0.05f);
    EXPECT_TRUE(drive->isMoved);
    EXPECT_EQ(rider->transform()->parent(), nullptr);
    EXPECT_NEAR(rider->transform()->position().x, 6.0f, 0.05f);
    // Leaving the running state and coming back does not drive it again.
    gm_->CurrentGameState.SetValue(GameState::GameWaitingForInput);
    gm_->CurrentGameState.SetValue(GameState::GameRunning);
    Seconds(1.5);
    EXPECT_NEAR(van->transform()->position().x, 6.0f, 0.05f);
}

// A shot breaks a fragile prop once into pieces on the layer that kills enemies;
// such a piece touching an enemy's body kills it, anything else does not.
TEST_F(LevelPropsTest, AFragilePropBreaksOnceAndItsPiecesKillTheEnemyTheyTouch) {
    StartRun({2});   // one left standing: the run goes on at its own pace
    gm_->EnemyKillLayer = Engine::LayerMask::GetMask({"Fracture"});
    Engine::GameObject* prop = Engine::GameObject::Create("FragileCrates");
    prop->SetTag("DestroyableObject");
    prop->transform()->SetPosition({2, 0, 10});
    prop->AddComponent<Engine::BoxCollider>();
    Engine::GameObject* look = Engine::GameObject::Create("Visual_Crate", prop->transform());
    look->AddComponent<Engine::MeshRenderer>()->material.color = Engine::Color(0.7f, 0.5f, 0.3f);
    FragileProp* fragile = prop->AddComponent<FragileProp>();
    fragile->Pieces = 2;
    Frames(1);

    ASSERT_TRUE(MeshFracture::IsInstalled());
    EXPECT_TRUE(MeshFracture::Get().Fracture(look, glm::vec3(0, 0, -0.5f))) << "the look hit, the prop breaks";
    EXPECT_FALSE(MeshFracture::Get().Fracture(prop, glm::vec3(0.0f))) << "already broken";
    EXPECT_FALSE(look->GetComponent<Engine::MeshRenderer>()->enabled());
    EXPECT_FALSE(prop->GetComponent<Engine::BoxCollider>()->enabled());
    std::vector<Engine::GameObject*> pieces;
    for (Engine::MeshRenderer* r : Engine::World::Get().FindObjectsOfType<Engine::MeshRenderer>())
        if (r->gameObject()->name() == "FragileCrates_Piece") pieces.push_back(r->gameObject());
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[0]->layer(), Engine::LayerMask::NameToLayer("Fracture"));
    EXPECT_EQ(pieces[0]->GetComponent<Engine::MeshRenderer>()->material.color, Engine::Color(0.7f, 0.5f, 0.3f));
    EXPECT_GT(pieces[0]->GetComponent<Engine::Rigidbody>()->velocity().z, 0.0f) << "away from the point hit";

    EnemyDouble* enemy = built_.enemies[0][0];
    EnemyRoot* root = enemy->gameObject()->GetComponentInParent<EnemyRoot>(true);
    if (!root) {
        root = enemy->gameObject()->AddComponent<EnemyRoot>();
        root->CurrentEnemy.Reset(enemy);
    }
    RagdollCollisionChecker* part = enemy->gameObject()->AddComponent<RagdollCollisionChecker>();
    Engine::GameObject* stranger = Engine::GameObject::Create("Crate");
    part->Touched(stranger);
    EXPECT_TRUE(enemy->IsEnemyAlive());
    part->Touched(pieces[0]);
    EXPECT_FALSE(enemy->IsEnemyAlive());

    Engine::Ref<Engine::GameObject> aPiece(pieces[0]);
    Seconds(fragile->PieceLifetime + 0.2);
    EXPECT_FALSE(aPiece) << "cleared away";
}

// A pooled effect puts itself away after its time and its muzzle flash goes off after
// its own; put away early and spawned again, the first spawn's timers are dropped.
TEST_F(LevelPropsTest, APooledEffectDespawnedEarlyDropsTheTimersOfThatSpawn) {
    StartRun({1});
    Engine::GameObject* proto = Engine::GameObject::CreatePrototype("Effect");
    Engine::GameObject* muzzle = Engine::GameObject::CreatePrototype("Muzzle");
    muzzle->transform()->SetParent(proto->transform(), false);
    DespawnAfter* after = proto->AddComponent<DespawnAfter>();
    after->DespawnTime = 1.0f;
    after->MuzzleEffectTimer = 0.25f;
    after->MuzzleEffect.Reset(muzzle);
    Engine::ObjectPools& pools = Engine::ObjectPools::Get();

    Engine::GameObject* copy = pools.Spawn(proto);
    ASSERT_NE(copy, nullptr);
    Engine::GameObject* flash = copy->GetComponent<DespawnAfter>()->MuzzleEffect.Get();
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(flash, muzzle);
    EXPECT_TRUE(flash->activeSelf());
    Seconds(0.1);
    pools.Despawn(copy);
    EXPECT_FALSE(flash->activeSelf());
    Engine::GameObject* again = pools.Spawn(proto);
    ASSERT_EQ(again, copy) << "the same copy back";
    EXPECT_TRUE(flash->activeSelf());
    Seconds(0.2);   // 0.3 s: past the first spawn's flash time, not the second's
    EXPECT_TRUE(flash->activeSelf());
    Seconds(0.15);
    EXPECT_FALSE(flash->activeSelf());
    Seconds(0.6);   // 1.05 s: past the first spawn's despawn time
    EXPECT_TRUE(pools.IsSpawned(again));
    Seconds(0.15);
    EXPECT_FALSE(pools.IsSpawned(again));
}

// The rain keeps over the player, its forward offset ahead.
TEST_F(LevelPropsTest, TheRainFollowsThePlayer) {
    StartRun({1});
    Engine::GameObject* playerGo = Engine::GameObject::Create("RealPlayer");
    playerGo->AddComponent<PlayerController>();
    Engine::GameObject* rainGo = Engine::GameObject::Create("Rain");
    rainGo->AddComponent<Rain>()->ekForwardTransform = 5;
    playerGo->transform()->SetPosition({1, 2, 30});
    Frames(1);
    EXPECT_EQ(rainGo->transform()->position(), glm::vec3(1, 2, 35));
    playerGo->transform()->SetPosition({-3, 0, 50});
    Frames(1);
    EXPECT_EQ(rainGo->transform()->position(), glm::vec3(-3, 0, 55));
}

} // namespace
} // namespace LevelTesting
