#include "game/gameplay/player/PlayerShooter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPools.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/BulletPlayer.h"
#include "game/gameplay/player/Gun.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"
#include "game/ui/ScreensProbe.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

// A level built in code with the player's stand-in, and a shooter with one gun
// standing at the origin, looking down the track (+Z). Without a crosshair or an
// aim marker the shooter's ray goes straight ahead from it, so tests aim by
// placing things on that line.
class ShooterTest : public LevelFlowTest {
protected:
    void StartRun(const std::vector<int>& enemiesPer) {
        UserPrefs::SetLevelNo(1, false);
        gm_ = MakeManager();
        gm_->EnemyLayerMask = Engine::LayerMask::GetMask({"Enemy", "EnemyRagdoll", "Hostage"});
        gm_->DestroyableLayerMask = Engine::LayerMask::GetMask({"Destroyable"});
        gm_->FractureLayerMask = Engine::LayerMask::GetMask({"Fracture"});
        gm_->BulletHitMask = Engine::LayerMask::GetMask({"Default"});
        built_ = BuildLevel(enemiesPer);
        StandInManager(built_.level);
        Frames(1);
        gm_->TappedToStart();
        ASSERT_EQ(gm_->GetGameState(), GameState::GameRunning);
    }

    /// The shooter and its gun (a ray gun unless `type` says otherwise).
    void MakeShooter(PlayerGunType type = PlayerGunType::DesertEagle, int magazine = 20, int pellets = 0) {
        Engine::GameObject* o = Engine::GameObject::Create("Shooter");
        o->SetActive(false);
        shooter_ = o->AddComponent<PlayerShooter>();
        Engine::GameObject* g = Engine::GameObject::Create("Gun", o->transform());
        gun_ = g->AddComponent<Gun>();
        gun_->TotalAmmoCount = magazine;
        gun_->AmmoEffectOnEnemy = pellets;
        gun_->Arrow = Engine::TemplateRef("Projectiles/PlayerArrow");
        gun_->ProjectileBullet = Engine::TemplateRef("Projectiles/ElectricBolt");
        Engine::GameObject* muzzle = Engine::GameObject::Create("Muzzle", g->transform());
        muzzle->transform()->SetLocalPosition({0, 0, 0.3f});
        gun_->EffectTransform.emplace_back(muzzle->transform());
        o->SetActive(true);
        gm_->NewStore = true;   // the scene's magazine size counts
        shooter_->InitializeGun(type);
        Frames(1);
        ASSERT_EQ(shooter_->CurrentGun.Get(), gun_);
        ASSERT_EQ(gun_->CurrentAmmoCount, magazine);
    }

    /// A solid box on `layer` centred at `at`, with a kinematic body (for the fracture push).
    static Engine::Rigidbody* MakeBody(const std::string& layer, glm::vec3 at, float size) {
        Engine::GameObject* o = Engine::GameObject::Create(layer + "Box");
        o->SetLayer(Engine::LayerMask::NameToLayer(layer));
        o->transform()->SetPosition(at);
        o->AddComponent<Engine::BoxCollider>()->SetSize(glm::vec3(size));
        auto* body = o->AddComponent<Engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        return body;
    }

    /// Gives an enemy of the built level a body the player's rays can hit, at `at`.
    static void GiveBody(EnemyDouble* enemy, glm::vec3 at) {
        enemy->GetEnemyRoot()->layers = Engine::LayerMask::GetMask({"Enemy"});
        enemy->transform()->SetPosition(at);
        enemy->gameObject()->SetLayer(Engine::LayerMask::NameToLayer("Enemy"));
        enemy->gameObject()->SetTag("RagdollEnemy");
        auto* capsule = enemy->gameObject()->AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
    }

    int Shots(size_t k) const {
        int n = 0;
        for (const EnemyDouble* e : built_.enemies[k]) n += e->shots;
        return n;
    }

    GameManager* gm_ = nullptr;
    BuiltLevel built_;
    PlayerShooter* shooter_ = nullptr;
    Gun* gun_ = nullptr;
};

TEST_F(ShooterTest, PelletRaysStartFromTheFourShiftedOriginsAndTheRestFromTheCrosshairRay) {
    const Engine::Ray ray({1, 2, 3}, {0, 0, 1});
    const std::vector<std::pair<int, glm::vec3>> cases = {
        {0, {1, 2, 3}}, {1, {1, 2.125f, 3}}, {2, {1.125f, 2, 3}}, {3, {0.875f, 2, 3}}, {4, {1, 1.875f, 3}},
        {5, {1, 2, 3}}, {9, {1, 2, 3}}};
    for (const auto& [pellet, origin] : cases) {
        SCOPED_TRACE(pellet);
        const Engine::Ray p = PlayerShooter::PelletRay(ray, pellet);
        EXPECT_NEAR(glm::distance(p.origin, origin), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::distance(p.direction, ray.direction), 0.0f, 1e-6f);
    }
}

TEST_F(ShooterTest, AShotgunShotSendsFivePelletsForOneBullet) {
    StartRun({1});
    const ScreensProbe screens = ScreensProbe::Make();
    MakeShooter(PlayerGunType::Shotgun, 20, 5);
    Frames(1);   // the gun fills the magazine display
    // One small loose prop on each pellet's line, 10 units ahead: each pellet pushes its own.
    const std::vector<glm::vec3> spots = {
        {0, 0, 10}, {0, 0.125f, 10}, {0.125f, 0, 10}, {-0.125f, 0, 10}, {0, -0.125f, 10}};
    std::vector<Engine::Rigidbody*> props;
    for (const glm::vec3& at : spots) props.push_back(MakeBody("Fracture", at, 0.05f));

    shooter_->Shoot();
    EXPECT_EQ(gun_->CurrentAmmoCount, 19) << "one bullet for all five pellets";
    EXPECT_EQ(screens.Spent(), 1) << "and one bullet off the display";
    EXPECT_TRUE(shooter_->IsGunShot);
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(props[i]->isKinematic()) << "pellet " << i << " reached its prop";
        EXPECT_GT(props[i]->velocity().z, 0.0f) << "pushed away from the player";
    }

    // A plain gun fires one ray: only the centre prop would move.
    for (Engine::Rigidbody* b : props) {
        b->SetIsKinematic(true);
        b->SetVelocity(glm::vec3(0.0f));
    }
    gun_->AmmoEffectOnEnemy = 1;
    shooter_->Shoot();
    EXPECT_FALSE(props[0]->isKinematic());
    for (size_t i = 1; i < props.size(); ++i) EXPECT_TRUE(props[i]->isKinematic()) << i;
}

TEST_F(ShooterTest, ReloadWithPercentageRefillsPartOfWhatIsMissingAtLeastOneAndNeverBeyondTheMagazine) {
    StartRun({1});
    MakeShooter();
    const ScreensProbe screens = ScreensProbe::Make();
    struct Case {
        int before, percentage, after;
    };
    for (const Case c : {Case{3, 50, 11}, Case{19, 50, 20}, Case{20, 50, 20}, Case{0, 100, 20}, Case{10, 0, 11}}) {
        SCOPED_TRACE(std::to_string(c.before) + " at " + std::to_string(c.percentage));
        gun_->CurrentAmmoCount = c.before;
        gun_->ReloadWithPercentage(c.percentage);
        EXPECT_EQ(gun_->CurrentAmmoCount, c.after);
        EXPECT_EQ(screens.Icons(), 20);
        EXPECT_EQ(screens.Spent(), 20 - c.after);
        EXPECT_EQ(screens.Ammo(), std::to_string(c.after));
    }
}

TEST_F(ShooterTest, GodModeNeverSpendsAmmunitionWithRaysOrProjectiles) {
    StartRun({1});
    for (const PlayerGunType type : {PlayerGunType::DesertEagle, PlayerGunType::Arrow, PlayerGunType::ElectricGun}) {
        SCOPED_TRACE(Tolvar::Core::EnumName(type));
        const ScreensProbe screens = ScreensProbe::Make();
        MakeShooter(type, 3);
        Frames(1);   // the gun fills the magazine display
        screens.ui->TextAmmo->text = "-";
        Globals::IsGodModeOn = true;
        for (int i = 0; i < 5; ++i) shooter_->Shoot();
        Frames(2);
        EXPECT_EQ(gun_->CurrentAmmoCount, 3);
        EXPECT_EQ(screens.Spent(), 0) << "the bullet display does not change";
        EXPECT_EQ(screens.Ammo(), "-");
        EXPECT_FALSE(shooter_->IsRefillPending());

        Globals::IsGodModeOn = false;
        shooter_->Shoot();
        EXPECT_EQ(gun_->CurrentAmmoCount, 2);
        EXPECT_EQ(screens.Spent(), 1);
        EXPECT_EQ(screens.Ammo(), "2");
        shooter_->gameObject()->SetActive(false);
        // The next gun's screens are new ones.
        Engine::Destroy(screens.ui->gameObject());
        Frames(1);
    }
}

TEST_F(ShooterTest, AProjectileFliesFromTheMuzzleAndSticksInAWallWithoutAnImpactEffect) {
    StartRun({1});
    MakeShooter(PlayerGunType::Arrow, 5);
    Engine::GameObject* aim = Engine::GameObject::Create("Aim");
    aim->transform()->SetPosition({0, 0, 8});
    shooter_->Target.Reset(aim->AddComponent<Target>());
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 6});
    wall->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 0.2f});

    shooter_->Shoot();
    EXPECT_EQ(gun_->CurrentAmmoCount, 4);
    std::vector<BulletPlayer*> arrows = Engine::World::Get().FindObjectsOfType<BulletPlayer>();
    ASSERT_EQ(arrows.size(), 1u);
    BulletPlayer* arrow = arrows[0];
    Seconds(1.0);
    EXPECT_TRUE(arrow->contactHappened);
    EXPECT_TRUE(arrow->Rigidbody()->isKinematic()) << "stuck";
    EXPECT_NEAR(arrow->transform()->position().z, 5.9f, 0.05f) << "at the wall's face";
    EXPECT_FALSE(arrow->m_Collider->enabled());
    EXPECT_TRUE(Engine::ObjectPools::Get().IsSpawned(arrow->gameObject())) << "it stays";
}

// In front of an enemy's ragdoll stands its character capsule (the Enemy layer),
// which the player's projectiles once bounced off without a contact: no arrow
// or bolt ever reached an enemy.
TEST_F(ShooterTest, AnArrowPassesTheEnemysCharacterCapsuleAndHitsItsRagdoll) {
    StartRun({1});
    MakeShooter(PlayerGunType::Arrow, 5);
    EnemyDouble* enemy = built_.enemies[0][0];
    enemy->transform()->SetPosition({0, 0, 6});
    Engine::GameObject* character = Engine::GameObject::Create("Character", enemy->transform());
    character->SetLayer(Engine::LayerMask::NameToLayer("Enemy"));
    character->transform()->SetLocalPosition({0, 0, -0.5f});
    auto* capsule = character->AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.4f);
    capsule->SetHeight(2.0f);
    character->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    Engine::GameObject* part = Engine::GameObject::Create("Spine", enemy->transform());
    part->SetLayer(Engine::LayerMask::NameToLayer("EnemyRagdoll"));
    part->SetTag("RagdollEnemy");
    part->transform()->SetPosition({0, 0, 5.92f});
    part->AddComponent<Engine::SphereCollider>()->SetRadius(0.1f);
    part->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    Engine::GameObject* aim = Engine::GameObject::Create("Aim");
    aim->transform()->SetPosition({0, 0, 8});
    shooter_->Target.Reset(aim->AddComponent<Target>());
    Frames(1);
    const int health = enemy->enemyHealth;
    ASSERT_GT(health, 0);

    shooter_->Shoot();
    std::vector<BulletPlayer*> arrows = Engine::World::Get().FindObjectsOfType<BulletPlayer>();
    ASSERT_EQ(arrows.size(), 1u);
    Seconds(0.5);
    EXPECT_TRUE(arrows[0]->contactHappened);
    EXPECT_EQ(enemy->enemyHealth, health - Enemy::healthDecrease());
    EXPECT_NEAR(arrows[0]->transform()->position().z, 5.82f, 0.06f) << "stuck in the part's face";
}

TEST_F(ShooterTest, TheMagazineComesFromTheStoreOrTheRemoteSettingPlusTheUpgradeAndTheDeathMachineGunHasEighty) {
    StartRun({1});
    UserPrefs::IncrementIdleAmmoLevel();
    UserPrefs::IncrementIdleAmmoLevel();
    UserPrefs::SetRemote(Remote::ammo_count, 12);
    const ScreensProbe screens = ScreensProbe::Make();
    struct Case {
        bool newStore;
        const char* name;
        int sceneMagazine, expected;
    };
    for (const Case c : {Case{true, "DesertEagle", 20, 22}, Case{false, "DesertEagle", 20, 14},
                         Case{true, "dmg", 20, 82}, Case{false, "dmg", 20, 82}}) {
        SCOPED_TRACE(std::string(c.name) + (c.newStore ? " new store" : " old store"));
        Engine::GameObject* o = Engine::GameObject::Create("Shooter");
        o->SetActive(false);
        o->AddComponent<PlayerShooter>();
        Gun* gun = Engine::GameObject::Create("Gun", o->transform())->AddComponent<Gun>();
        gun->GunName = c.name;
        gun->TotalAmmoCount = c.sceneMagazine;
        o->SetActive(true);
        gm_->NewStore = c.newStore;
        screens.magazine->UpdateUIWithBulletCount(1, 0);
        Frames(1);
        EXPECT_EQ(gun->TotalAmmoCount, c.expected);
        EXPECT_EQ(gun->CurrentAmmoCount, c.expected);
        EXPECT_EQ(screens.Icons(), c.expected);
        EXPECT_EQ(screens.Spent(), 0);
        o->SetActive(false);
    }

    // An enemy's gun (no shooter above it) keeps its own magazine and leaves the player's displays alone.
    screens.magazine->UpdateUIWithBulletCount(1, 0);
    Gun* enemyGun = Engine::GameObject::Create("EnemyPistol")->AddComponent<Gun>();
    enemyGun->TotalAmmoCount = 3;
    Frames(1);
    EXPECT_EQ(enemyGun->TotalAmmoCount, 3);
    EXPECT_EQ(screens.Icons(), 1);
}

TEST_F(ShooterTest, TheReloadOfferShowsWithAFewBulletsLeftAndGoesWithTheLast) {
    StartRun({1});
    MakeShooter(PlayerGunType::DesertEagle, 8);
    UserPrefs::SetRemote(Remote::reload_feature, 1);   // the screens show the plain button
    const ScreensProbe screens = ScreensProbe::Make();
    Frames(1);
    shooter_->Shoot();
    EXPECT_FALSE(screens.ReloadShown()) << "the offer is off by default";
    gm_->IsReloadFeatureOn = 1;
    gm_->MinReloadBulletCount = 5;
    std::vector<bool> shown;
    for (int i = 0; i < 7; ++i) {   // 6 left, then 5, 4, 3, 2, 1, 0
        shooter_->Shoot();
        shown.push_back(screens.ReloadShown());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, true, true, false}));
    EXPECT_EQ(EventsNamed("reload_appeared").size(), 1u) << "it came up once"; 
}

// The magazine running dry refills it and makes the checkpoint's enemies fire
// again, once between two dodges; a pull of the trigger on an empty magazine
// with no refill coming asks for it, so the player is never left with living
// enemies and no bullets.
TEST_F(ShooterTest, AnEmptyMagazineRefillsOncePerDodgeAndNeverLeavesThePlayerStuck) {
    StartRun({2});
    built_.shooters[0]->TriggerEntered(PlayerObject());
    const int firstScene = Shots(0);
    MakeShooter(PlayerGunType::DesertEagle, 2);

    shooter_->Shoot();
    EXPECT_FALSE(shooter_->IsRefillPending());
    shooter_->Shoot();
    EXPECT_EQ(gun_->CurrentAmmoCount, 0);
    EXPECT_TRUE(shooter_->playerShotAgain);
    EXPECT_TRUE(shooter_->IsRefillPending());
    Seconds(0.4);
    EXPECT_EQ(gun_->CurrentAmmoCount, 0) << "the refill waits half a second";
    Seconds(0.2);
    EXPECT_EQ(gun_->CurrentAmmoCount, 2);
    EXPECT_EQ(gun_->LastAmmoCount, 0);
    EXPECT_EQ(Shots(0), firstScene + 2) << "both enemies fire again";

    // Dry again before any dodge: no second refill, no second scene, and the
    // trigger on the empty magazine asks for nothing either.
    shooter_->Shoot();
    shooter_->Shoot();
    shooter_->Shoot();
    Seconds(1.0);
    EXPECT_EQ(gun_->CurrentAmmoCount, 0);
    EXPECT_EQ(Shots(0), firstScene + 2);

    // A dodge allows it again. The magazine is already empty, so no last bullet
    // will ever come: the next pull of the trigger brings the refill, once.
    shooter_->playerShotAgain = false;
    shooter_->Shoot();
    shooter_->Shoot();
    EXPECT_TRUE(shooter_->IsRefillPending());
    EXPECT_TRUE(shooter_->playerShotAgain);
    Seconds(0.6);
    EXPECT_EQ(gun_->CurrentAmmoCount, 2);
    EXPECT_EQ(Shots(0), firstScene + 4) << "one new scene, not two";
}

TEST_F(ShooterTest, ShotsHitOnlyTheCurrentCheckpointsEnemies) {
    StartRun({1, 1});
    MakeShooter();
    EnemyDouble* mine = built_.enemies[0][0];
    EnemyDouble* later = built_.enemies[1][0];
    ASSERT_EQ(gm_->CurrentCheckpoint.Get(), built_.checkpoints[0]);
    GiveBody(mine, {0, 0, 12});
    GiveBody(later, {3, 0, 30});
    Frames(1);
    const int health = mine->enemyHealth;
    ASSERT_GT(health, 0);

    // The later enemy is seen down the line, its own checkpoint not reached yet.
    shooter_->transform()->LookAt({3, 0, 30});
    shooter_->Shoot();
    EXPECT_EQ(later->enemyHealth, health) << "ignored";
    EXPECT_FALSE(later->isKilled);

    shooter_->transform()->LookAt({0, 0, 12});
    shooter_->Shoot();
    EXPECT_EQ(mine->enemyHealth, health - Enemy::healthDecrease());
}

TEST_F(ShooterTest, AShotHostageFailsTheLevelAndAFragilePropBreaksAtAPointInItsOwnSpace) {
    StartRun({1});
    MakeShooter();
    struct Fractures final : IMeshFracture {
        std::vector<std::pair<Engine::GameObject*, glm::vec3>> calls;
        bool Fracture(Engine::GameObject* go, const glm::vec3& p) override {
            calls.emplace_back(go, p);
            return true;
        }
    } fracture;
    MeshFracture::Scope installed(fracture);
    const auto& fractured = fracture.calls;

    // A fragile prop, moved and turned: the point handed over is in its own space.
    Engine::GameObject* prop = Engine::GameObject::Create("Vase");
    prop->SetTag("DestroyableObject");
    prop->SetLayer(Engine::LayerMask::NameToLayer("Destroyable"));
    prop->transform()->SetPosition({0, 0, 10});
    prop->transform()->SetRotation(Engine::EulerDegrees({0, 90, 0}));
    prop->transform()->SetLocalScale(glm::vec3(2.0f));
    prop->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
    shooter_->Shoot();
    ASSERT_EQ(fractured.size(), 1u);
    EXPECT_EQ(fractured[0].first, prop);
    // The ray meets the box's near face at z = 9 in the world: one unit before its
    // centre, which is half a unit along its own X axis after the turn and the scale
    // (not the world point, nor the shooter's view of it).
    const glm::vec3 local = fractured[0].second;
    EXPECT_NEAR(std::abs(local.x), 0.5f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    EXPECT_NEAR(local.z, 0.0f, 1e-3f);
    prop->SetActive(false);

    // (This level's own hostage went with hostage mode 0; one stands in front instead.)
    Engine::GameObject* hostageObject = Engine::GameObject::Create("Hostage");
    hostageObject->transform()->SetPosition({0, 0, 8});
    Hostage* hostage = hostageObject->AddComponent<Hostage>();
    Engine::GameObject* body = Engine::GameObject::Create("Spine", hostageObject->transform());
    body->SetTag("RagdollHostage");
    body->SetLayer(Engine::LayerMask::NameToLayer("Hostage"));
    body->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Engine::LogCapture log;
    shooter_->Shoot();
    EXPECT_EQ(log.Count("PlayerShooter: Hostage shot!"), 1u);
    EXPECT_TRUE(hostage->IsHostageKilled);
    EXPECT_EQ(gm_->GetGameState(), GameState::GameFailed);
    EXPECT_TRUE(gm_->IsHostageKilled);
}

} // namespace
} // namespace LevelTesting
