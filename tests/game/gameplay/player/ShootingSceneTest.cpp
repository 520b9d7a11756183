// Shooting in the shipped game scene: the player's template, the cameras, the
// crosshair on the canvas and a shipped level's enemies, driven by a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/persistence/UserPrefs.h"

namespace LevelTesting {
namespace {

using ShootingSceneTest = LevelFlowTest;

/// The collider named "Head" under an enemy's character: its ragdoll's head.
Engine::Collider* HeadOf(const Enemy* enemy) {
    for (Engine::Collider* c : enemy->gameObject()->GetComponentsInChildren<Engine::Collider>(true))
        if (c->gameObject()->name() == "Head") return c;
    return nullptr;
}

glm::vec2 ScreenOf(const glm::vec3& world) {
    const glm::vec3 s = Engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

TEST_F(ShootingSceneTest, AFingerDragsTheCrosshairOntoAnEnemysHeadAndHoldingKillsIt) {
    Tolvar::Utils::UserPrefs::SetLevelNo(1, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    ASSERT_NE(UICrossair::Instance(), nullptr) << "the crosshair is on the scene's canvas";
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    GameManager* gm = GameManager::Instance();
    Checkpoint* first = gm->CurrentCheckpoint.Get();
    ASSERT_NE(first, nullptr);
    TriggerShooter* trigger = first->ShooterTrigger.Get();
    Tap();
    ASSERT_TRUE(FramesUntil([&] { return trigger->isTriggered && trigger->ShotFired; }));

    // Until the dodge exists, the enemies' first volley is taken away before it
    // arrives; the bullet camera and the end of bullet time follow as after a dodge.
    Engine::ObjectPools::Get().DespawnAll();
    player->SetPlayerBulletCam();
    player->BulletTimeUp();
    ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Shooting; }, 120));
    Seconds(0.5);   // the shooting camera settles

    Target* marker = Engine::World::Get().FindObjectOfType<Target>();
    ASSERT_NE(marker, nullptr);
    UICrossair* crossair = UICrossair::Instance();
    Gun* gun = player->CurrentGun();
    ASSERT_NE(gun, nullptr);
    const std::vector<Enemy*> enemies = first->Enemies();
    ASSERT_FALSE(enemies.empty());
    Enemy* enemy = enemies.front();
    Engine::Collider* head = HeadOf(enemy);
    ASSERT_NE(head, nullptr);

    // Press beside the marker (on no button), then drag until the crosshair is on the head.
    glm::vec2 finger = ScreenOf(marker->transform()->position()) + glm::vec2(0, -150);
    Engine::Touch::Get().InjectDown(0, finger);
    Frames(1);
    Engine::Touch::Get().InjectUp(0);   // a tap: a shot or two at most, wherever the marker is
    Frames(1);
    Engine::Touch::Get().InjectDown(0, finger);
    Frames(1);
    ASSERT_TRUE(marker->myFinger.has_value()) << "the finger took the marker";
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
    const int before = gun->CurrentAmmoCount;
    bool sawOnTarget = false;
    Engine::Touch::Get().InjectDown(0, finger);
    for (int frame = 0; frame < 240 && enemy->IsEnemyAlive(); ++frame) {
        const glm::vec2 gap = ScreenOf(head->bounds().center) - ScreenOf(marker->transform()->position());
        const float len = glm::length(gap);
        finger += len > 30.0f ? gap * (30.0f / len) : gap;
        Engine::Touch::Get().InjectMove(0, finger);
        Frames(1);
        if (crossair->CrossairOnTarget && crossair->CrossairOnTarget->activeSelf()) sawOnTarget = true;
    }
    Engine::Touch::Get().InjectUp(0);
    Frames(1);
    EXPECT_TRUE(sawOnTarget) << "the crosshair turned to its on-target look over the enemy";
    EXPECT_FALSE(enemy->IsEnemyAlive()) << "held on the head, the gun killed the enemy";
    EXPECT_LT(gun->CurrentAmmoCount, before);
    EXPECT_TRUE(player->Shooter()->IsGunShot);
}

} // namespace
} // namespace LevelTesting

namespace LevelTesting {
namespace {

// A level whose first checkpoint has the player shoot first: no dodge and no
// bullet camera come before the shooting, and still the shooting camera frames
// the enemies and the marker starts over them, on the screen.
TEST_F(ShootingSceneTest, ShootingFirstFramesTheEnemiesAndPutsTheMarkerOverThem) {
    Tolvar::Utils::UserPrefs::SetLevelNo(11, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    GameManager* gm = GameManager::Instance();
    ASSERT_EQ(gm->PlayerDodgeType, PlayerDodge::ShootFirst) << "level 11 starts with shooting";
    PlayerController* player = PlayerController::Instance();
    Tap();
    ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Shooting; }, 900));
    Seconds(0.5);
    const Engine::CameraTargetGroup* group = CamManager::Instance()->TargetGroup.Get();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->IsEmpty()) << "the checkpoint's enemies are framed";
    const Target* marker = Engine::World::Get().FindObjectOfType<Target>();
    ASSERT_NE(marker, nullptr);
    const glm::vec3 v = Engine::Camera::main()->WorldToViewportPoint(marker->transform()->position());
    EXPECT_GT(v.z, 0.0f) << "in front of the camera";
    EXPECT_GE(v.x, 0.0f);
    EXPECT_LE(v.x, 1.0f);
    EXPECT_GT(v.y, 0.1f);
    EXPECT_LE(v.y, 1.0f);
    const glm::vec3 toEnemy = gm->CurrentCheckpoint->Enemies().front()->transform()->position() -
                              Engine::Camera::main()->transform()->position();
    EXPECT_GT(glm::dot(glm::normalize(toEnemy), Engine::Camera::main()->transform()->forward()), 0.5f)
        << "the shooting camera looks towards the enemies";
}

} // namespace
} // namespace LevelTesting
