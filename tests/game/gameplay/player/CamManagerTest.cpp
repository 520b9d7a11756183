/*
 * Checks which camera of the player's rig is shown, and what it looks at, as the weapon, the
 * level, the settings and the enemies change. Preferences are written before MakeRun, because the
 * first camera and the shooting camera are chosen when the run starts; later changes go through
 * the CamManager calls. The shown camera is read from the active state of the objects in Cameras.
 * The target group changes only when UpdateTargetCamera rebuilds it. The last test covers the
 * limiter that holds a shot enemy inside the view.
 */
#include "game/gameplay/player/CamManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Enumeration.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/platform/Log.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/PlayerTestSupport.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

namespace {

class CamManagerTest : public PlayerRunTest {
protected:
    // A null camera gives an empty name, so a missing camera shows up as a failed comparison and
    // not as a crash.
    static std::string Name(const Engine::VirtualCamera* cam) { return cam ? cam->gameObject()->name() : ""; }
    /// The managed cameras whose objects are shown.
    static std::vector<std::string> Shown(const CamManager* cams) {
        // Comparing the result with a list of one name proves two things at once: that this camera
        // is shown and that no other is. Unset entries are skipped.
        std::vector<std::string> shown;
        for (const auto& ref : cams->Cameras)
            if (ref && ref->gameObject()->activeSelf()) shown.push_back(Name(ref.Get()));
        return shown;
    }
};

TEST_F(CamManagerTest, TheShootingCameraFollowsTheWeapon) {
    const std::vector<PlayerGunType> pistols = {PlayerGunType::DesertEagle, PlayerGunType::Revolver,
                                                PlayerGunType::Glock, PlayerGunType::Tec9};
    const std::vector<PlayerGunType> uzis = {PlayerGunType::Uzi, PlayerGunType::DoubleUzi,
                                             PlayerGunType::DoubleDeagle};
    // Goes through every value of the enumeration, so a newly added gun is tested too: unless it
    // is put in one of the two lists above, it is expected to use the machine gun camera.
    for (PlayerGunType gun : Tolvar::Core::Enumeration<PlayerGunType>::GetList()) {
        const std::string gunName(Tolvar::Core::EnumName(gun));
        SCOPED_TRACE(gunName);
        ResetRun();
        // Stored ahead of MakeRun, since the cameras pick their shooting view from it as they
        // start.
        UserPrefs::SetCurrentWeapon(gun);
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        const bool pistol = std::find(pistols.begin(), pistols.end(), gun) != pistols.end();
        const bool uzi = std::find(uzis.begin(), uzis.end(), gun) != uzis.end();
        const std::string wanted = pistol ? "ShootPistolCamera" : uzi ? "ShootUziCamera" : "ShootMachineGunCamera";
        EXPECT_EQ(run.cams->currentGunType(), gun);
        EXPECT_EQ(Name(run.cams->activeShootCamera.Get()), wanted) << "chosen when the cameras start";
        EXPECT_EQ(Name(run.cams->ShootCameraFor(gun)), wanted);
    }

    // A weapon chosen in the store takes effect through AssignShootCam.
    ResetRun();
    Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
    run.player->CurrentGunType = PlayerGunType::Famas;
    // Two steps in this order: AssignShootCam picks the camera for the player's current gun, and
    // Activate_ShootCamera shows the one picked. Famas is in neither list, hence the machine gun
    // camera.
    run.cams->AssignShootCam();
    run.cams->Activate_ShootCamera();
    EXPECT_EQ(Shown(run.cams), std::vector<std::string>{"ShootMachineGunCamera"});
}

TEST_F(CamManagerTest, TheFirstCameraIsTheMenuViewFromLevelTwoWithTheNewStoreOutsideMatrixRuns) {
    struct Case {
        int level;
        int newStoreType;
        bool matrix;
        const char* camera;
    };
    // The menu view needs all three conditions, and each PlayerCamera row breaks just one of them:
    // level 1, store type 0, or a matrix run. The row with store type 2 shows that the new store
    // is not tied to type 1.
    const Case cases[] = {
        {1, 1, false, "PlayerCamera"},     {2, 1, false, "TapToStartCamera"}, {9, 2, false, "TapToStartCamera"},
        {2, 0, false, "PlayerCamera"},     {2, 1, true, "PlayerCamera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", store " + std::to_string(c.newStoreType) +
                     (c.matrix ? ", matrix" : ""));
        ResetRun();
        UserPrefs::SetLevelNo(c.level, false);
        UserPrefs::SetRemote(Remote::new_store, c.newStoreType);
        UserPrefs::SetMatrixModeOnOff(c.matrix);
        Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
        EXPECT_EQ(Shown(run.cams), std::vector<std::string>{c.camera});
        EXPECT_EQ(Name(run.cams->activeCamera.Get()), c.camera);
    }
}

TEST_F(CamManagerTest, ExactlyOneCameraIsShownAndTheBulletCameraCirclesFromZeroEachTime) {
    Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
    CamManager* cams = run.cams;
    const std::vector<std::string> order = {"PlayerCamera",      "DodgeCamera",   "TornadoCamera",
                                            "ShootPistolCamera", "ShootMachineGunCamera", "BulletCamera",
                                            "ShootUziCamera",    "HatCamera",     "TapToStartCamera"};
    std::vector<std::string> listed;
    for (const auto& ref : cams->Cameras) listed.push_back(Name(ref.Get()));
    // Pins both the number and the order of the cameras, so adding or moving one in the rig means
    // updating this list.
    EXPECT_EQ(listed, order);

    cams->Activate_DodgeCamera();
    EXPECT_EQ(Shown(cams), std::vector<std::string>{"DodgeCamera"});
    cams->Active_HatCamera();
    EXPECT_EQ(Shown(cams), std::vector<std::string>{"HatCamera"});

    Engine::VirtualCamera* bullet = cams->BulletCamera.Get();
    // The second pass is the telling one: the first leaves the orbit above 5 with the bullet
    // camera still shown, so the zero seen next proves that activation resets the angle even
    // without another camera in between.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        cams->Activate_BulletCamera();
        EXPECT_EQ(Shown(cams), std::vector<std::string>{"BulletCamera"});
        EXPECT_TRUE(cams->bulletCameraActive);
        EXPECT_EQ(cams->orbitalTransposer.Get(), bullet);
        EXPECT_FLOAT_EQ(bullet->orbitValue, 0.0f) << "each showing starts from the same angle";
        Seconds(0.5);
        // The input axis is held at 1 without any finger on the screen, and this is what keeps the
        // orbit value growing.
        EXPECT_FLOAT_EQ(bullet->orbitInputAxisValue, 1.0f);
        EXPECT_GT(bullet->orbitValue, 5.0f) << "circling while shown";
    }

    cams->Activate_PlayerCamera();
    EXPECT_FALSE(cams->bulletCameraActive);
    EXPECT_EQ(Name(cams->activeCamera.Get()), "PlayerCamera");

    // A camera the scene did not set leaves the shown one alone.
    cams->TornadoCamera.Reset();
    // The activation has to notice the unset reference before it hides anything; otherwise no
    // camera would be left showing.
    cams->Activate_TornadoCamera();
    EXPECT_EQ(Shown(cams), std::vector<std::string>{"PlayerCamera"});
}

TEST_F(CamManagerTest, TheTargetGroupWeighsLivingEnemiesByHeightAndLeavesTheDeadOut) {
    // Ground enemy, an enemy on a 2-unit platform, the boss, and a dead one.
    TestCheckpoint cp = MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 4, false, {0.0f, 2.0f, 0.0f, 0.0f});
    cp.enemies[2]->_enemyRoot->IsBOSS = true;
    cp.enemies[3]->isKilled = true;
    Run run = MakeRun({cp});
    // The level's value becomes the weight of raised enemies. It is set once the run has a current
    // level and before UpdateTargetCamera, which puts it into the group.
    LevelManager::Instance()->CurrentLevel->camTargetGroupYHeight = 0.35f;
    CamManager* cams = run.cams;
    Engine::CameraTargetGroup* group = cams->TargetGroup.Get();
    ASSERT_NE(group, nullptr);

    cams->UpdateTargetCamera();
    EXPECT_EQ(cams->activeShootCamera->lookAt.Get(), group->transform());
    // Four enemies, one of them dead from the start, leave three entries.
    ASSERT_EQ(group->targets.size(), 3u);
    const std::vector<float> weights = {group->targets[0].weight, group->targets[1].weight, group->targets[2].weight};
    EXPECT_EQ(weights, (std::vector<float>{1.0f, 0.35f, 1.0f})) << "ground, raised, boss";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(group->targets[i].radius, 0.0f);
        const Engine::Transform* marker = group->targets[i].target.Get();
        ASSERT_NE(marker, nullptr);
        // The marker's name ends in the enemy's instance ID, and this is how a marker is matched
        // to its enemy. The number in the middle counts from 1, hence i + 1.
        EXPECT_EQ(marker->gameObject()->name(), "Enemy_Target_" + std::to_string(i + 1) + "_" +
                                                    std::to_string(cp.enemies[i]->GetInstanceID()));
        // The boss's marker sits 2 units above its root, the markers of the others a quarter of a
        // unit.
        const float raise = i == 2 ? 2.0f : 0.25f;
        EXPECT_NEAR(marker->position().y, cp.enemies[i]->transform()->position().y + raise, 1e-4f);
    }

    // An enemy killed since keeps its entry until the next rebuild.
    cp.enemies[0]->isKilled = true;
    // Still three: marking an enemy as killed does not touch the group by itself, so whoever needs
    // a current group has to call UpdateTargetCamera.
    EXPECT_EQ(group->targets.size(), 3u);
    cams->UpdateTargetCamera();
    EXPECT_EQ(group->targets.size(), 2u);

    // A marker whose name carries no identifier matches nobody.
    cp.checkpoint->TargetGroupTransform[1]->gameObject()->SetName("Marker");
    cams->UpdateTargetCamera();
    // The raised enemy and the boss were left; one of them loses its entry along with its marker's
    // name, so 2 becomes 1.
    EXPECT_EQ(group->targets.size(), 1u);
}

TEST_F(CamManagerTest, EveryCameraOfTheRigFollowsThePlayerAndTheShootingCamerasLookAtTheGroup) {
    Run run = MakeRun({MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1)});
    const Engine::Transform* player = run.player->transform();
    for (const auto& ref : run.cams->Cameras) {
        Engine::VirtualCamera* cam = ref.Get();
        ASSERT_NE(cam, nullptr);
        SCOPED_TRACE(Name(cam));
        cam->gameObject()->SetActive(true);   // a camera takes its targets when first shown
        EXPECT_EQ(cam->follow.Get(), player);
        // A search from the back limited to position 0 can match only at the start, so this is a
        // prefix test: "ShootUziCamera" passes, "BulletCamera" does not.
        const bool shooting = Name(cam).rfind("Shoot", 0) == 0;
        if (shooting) {
            EXPECT_NE(cam->lookAt.Get(), player) << "shooting cameras look at the target group";
        } else {
            EXPECT_EQ(cam->lookAt.Get(), player);
        }
    }
    // The loop switched every camera on, so one has to be chosen again before a camera position
    // means anything.
    run.cams->Activate_PlayerCamera();
    Seconds(0.2);
    const glm::vec3 local = run.cams->GetCameraPosition(true);
    const glm::vec3 world = run.cams->GetCameraPosition(false);
    EXPECT_EQ(local, world) << "the rig's cameras stand at the root";
    // The checkpoint lies ahead at z = 12 and the player runs towards it, so a smaller z is behind
    // the player.
    EXPECT_LT(world.z, player->position().z) << "the player camera is behind the runner";
    EXPECT_GT(world.y, 1.5f);
}

TEST_F(CamManagerTest, TheViewportLimiterKeepsAShotEnemyOnScreenOnlyWhileThePlayerShootsAtIt) {
    TestCheckpoint first = MakeCheckpoint("01_Checkpoint", {0, 0, 12}, 1);
    TestCheckpoint second = MakeCheckpoint("02_Checkpoint", {0, 0, 40}, 1);
    auto makeLimiter = [](Enemy* enemy) {
        Engine::GameObject* o = Engine::GameObject::Create("Limiter", enemy->transform());
        auto* limiter = o->AddComponent<ViewportLimiter>();
        limiter->Enemy.Reset(enemy);
        return limiter;
    };
    // Both limiters are attached before the run is made, one at the current checkpoint and one at
    // the next, so that the same change of state can be seen to affect only the first.
    ViewportLimiter* mine = makeLimiter(first.enemies[0]);
    ViewportLimiter* later = makeLimiter(second.enemies[0]);
    Run run = MakeRunningRun({first, second});
    run.gm->EnemyCheckForViewportLimits = true;
    PlayerShooter* shooter = run.player->Shooter();
    ASSERT_NE(shooter, nullptr);
    // The second half depends on this starting value: the limiter must leave the enemy alone until
    // the flag turns true.
    ASSERT_FALSE(shooter->IsGunShot);
    first.enemies[0]->EnemyAwareness = EnemyAwareness::Aware;
    Engine::LogCapture log;

    run.player->SetPlayerShooting();
    Seconds(0.3);
    EXPECT_TRUE(mine->amIShootable);
    EXPECT_FALSE(later->amIShootable) << "another checkpoint's enemy";
    // One message from each limiter: both notice the shooting state, though only one becomes
    // shootable, and neither repeats the message during the 0.3 seconds.
    EXPECT_EQ(log.Count("ViewportLimiter: Player State is Player Shooting"), 2u);

    // Far off to the side: outside the view until the player has fired.
    mine->transform()->SetPosition({60, 1, 12});
    // The same wait is used before and after the flag is set, so the flag alone explains why the
    // enemy stays at x = 60 first and is pulled in afterwards.
    Seconds(0.1);
    EXPECT_FLOAT_EQ(mine->transform()->position().x, 60.0f);
    shooter->IsGunShot = true;
    Seconds(0.1);
    const glm::vec3 viewport = Engine::Camera::main()->WorldToViewportPoint(mine->transform()->position());
    // Clamped to the right edge in the fixed step; the shooting camera, turning
    // to frame its group, may have brought it a little inside since.
    EXPECT_GE(viewport.x, 0.97f) << "held at the screen's edge";
    EXPECT_LE(viewport.x, 1.0f + 1e-3f) << "held at the screen's edge";
    EXPECT_GE(viewport.y, 0.0f);
    EXPECT_LE(viewport.y, 1.0f);

    run.player->SetPlayerIdle();
    // Checked without running a frame: leaving the shooting state has to switch the limiter off at
    // once.
    EXPECT_FALSE(mine->amIShootable);
}

} // namespace
