// The shipped enemies: the game scene played with its player, and the enemy
// templates placed alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/HumanoidSkin.h"
#include "engine/physics/Collider.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/scene/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/HealthBar.h"
#include "game/gameplay/enemies/Shooter.h"
#include "engine/pool/ObjectPools.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace LevelTesting {
namespace {

// Fixture for shipped scenes and templates. The pools are one shared object that outlives a test,
// so they are made to forget on both sides; otherwise a test could be handed projectiles of a
// world already torn down.
class EnemyLevelTest : public LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        Engine::ObjectPools::Get().Forget();
    }
    void TearDown() override {
        // Done before the base class takes down the world, in the reverse order of SetUp.
        Engine::ObjectPools::Get().Forget();
        LevelFlowTest::TearDown();
    }
};

TEST_F(EnemyLevelTest, TheFirstCheckpointFiresWhenThePlayerArrivesAndARedBulletKillsAPlayerStandingStill) {
    // Level and dodge time are stored before the scene loads, so the level is built with them from
    // its first frame.
    UserPrefs::SetLevelNo(2, false);
    UserPrefs::SetRemote(Remote::dodge_initial, 2);   // the bullet arrives 2 real seconds into the dodge
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr) << "the game scene's player";
    GameManager* gm = GameManager::Instance();
    Checkpoint* first = gm->CurrentCheckpoint.Get();
    ASSERT_NE(first, nullptr);
    TriggerShooter* trigger = first->ShooterTrigger.Get();
    const std::vector<Enemy*> enemies = first->Enemies();
    ASSERT_FALSE(enemies.empty());
    for (const Enemy* e : enemies) EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::UnAware) << "level 2 starts unaware";

    Engine::LogCapture log;
    Tap();
    // Runs until the trigger fires or 900 frames have passed. The assertion after it tells the two
    // apart, so a player who gets stuck fails the test instead of hanging it.
    for (int i = 0; i < 900 && !trigger->isTriggered; ++i) Frames(1);
    ASSERT_TRUE(trigger->isTriggered) << "the player never reached the trigger";
    for (const Enemy* e : enemies) EXPECT_EQ(e->EnemyAwareness, EnemyAwareness::Aware);

    // One frame for the launch, after which the trigger lists the projectiles, and a second one
    // further down for their hit test. Reading the answer a frame earlier would find it unset.
    Frames(1);
    ASSERT_EQ(trigger->AllBullets.size(), enemies.size()) << "every enemy fired once";
    Frames(1);
    ASSERT_TRUE(trigger->AllBullets[0]->isBulletTouchingPlayer()) << "aimed at the head of a player standing still";

    // The player is never moved, so the projectile has to end the run by itself. The loop leaves
    // on any change of state, and the next line checks that it was the right one.
    for (int i = 0; i < 900 && gm->GetGameState() == GameState::GameRunning; ++i) Frames(1);
    EXPECT_EQ(gm->GetGameState(), GameState::GameFailed);
    EXPECT_EQ(player->CurrPlayerState.Value(), PlayerState::Dead);
    // Counted, not just found: several projectiles can reach the player, but the run may fail only
    // once.
    EXPECT_EQ(log.Count("<b>Game State Changed : GameFailed</b>"), 1u);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

} // namespace
} // namespace LevelTesting

namespace LevelTesting {
namespace {

// The enemies the level templates carry: a humanoid with its skin, animator and
// ragdoll, driven through the enemy's adapters.
TEST_F(EnemyLevelTest, AShippedEnemyAimsAndDiesIntoItsRagdoll) {
    UserPrefs::SetLevelNo(2, false);
    auto tmpl = Engine::Resources::Load("Levels/Level2");
    ASSERT_NE(tmpl, nullptr);
    // glm's quaternion constructor takes w first, so this is no rotation and the level stands as
    // authored.
    Engine::GameObject* level = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    ASSERT_NE(level, nullptr);
    Frames(1);
    EnemyRoot* root = level->GetComponentInChildren<EnemyRoot>();
    ASSERT_NE(root, nullptr);
    Enemy* enemy = root->CurrentEnemy.Get();
    ASSERT_NE(enemy, nullptr);
    // The skin hangs under the enemy by the enum's own name, so renaming an enum value without its
    // model breaks this lookup.
    const std::string type(Tolvar::Core::EnumName(root->CurrentEnemyType));
    EXPECT_NE(enemy->transform()->Find(type), nullptr) << "its skin";
    auto* ragdoll = enemy->GetComponent<Engine::Ragdoll>();
    auto* animator = enemy->GetComponent<Engine::Animator>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(ragdoll->mode(), Engine::RagdollMode::Kinematic) << "unaware";
    Frames(20);   // the enemy's layers fade in and out over a quarter of a second
    EXPECT_EQ(animator->GetLayerWeight(2), 1.0f) << "the idle layer plays";

    enemy->SetAwareness(EnemyAwareness::Aware);
    EXPECT_EQ(ragdoll->mode(), Engine::RagdollMode::Active);
    // Read in the same frame as the change, so the fade has had no time to run and the old layer
    // must still carry nearly all the weight.
    EXPECT_GT(animator->GetLayerWeight(2), 0.9f) << "no snap to the aim";
    Frames(20);
    // After the fade the weights have swapped completely: layer 2 gave way to layer 1, the
    // pistol's aim.
    EXPECT_EQ(animator->GetLayerWeight(2), 0.0f);
    EXPECT_EQ(animator->GetLayerWeight(1), 1.0f) << "a pistol aims";

    Engine::Transform* head = nullptr;
    // The ragdoll's parts are found through its muscles, and a muscle may have no collider, hence
    // the test before the name is read.
    for (const Engine::Muscle& m : ragdoll->muscles())
        if (Engine::Collider* c = m.collider.Get(); c && c->gameObject()->name() == "Head") head = c->transform();
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->gameObject()->CompareTag("RagdollEnemy"));
    // Five units in front of the head along the enemy's facing, looking back at it, so the shot
    // meets the face before any other part.
    const glm::vec3 eye = head->position() + enemy->transform()->forward() * 5.0f;
    enemy->Hit(Engine::Ray(eye, head->position() - eye));
    EXPECT_FALSE(enemy->IsEnemyAlive()) << "a headshot";
    // The checks below belong to one death: muscles go limp, the animator stops driving the pose
    // against them, and the health bar disappears.
    EXPECT_EQ(ragdoll->state(), Engine::RagdollState::Dead) << "limp";
    EXPECT_TRUE(animator->poseHeld());
    EXPECT_FALSE(root->_healthBar->gameObject()->activeSelf());
}

// A shot that does not kill jolts the aiming enemy's upper body back for a
// moment, on top of its aim, and lets it go again.
TEST_F(EnemyLevelTest, AWoundedEnemyFlinchesAndGoesBackToItsAim) {
    UserPrefs::SetLevelNo(2, false);
    auto tmpl = Engine::Resources::Load("Levels/Level2");
    ASSERT_NE(tmpl, nullptr);
    Engine::GameObject* level = Engine::Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    ASSERT_NE(level, nullptr);
    Frames(1);
    Enemy* enemy = level->GetComponentInChildren<EnemyRoot>()->CurrentEnemy.Get();
    ASSERT_NE(enemy, nullptr);
    auto* animator = enemy->GetComponent<Engine::Animator>();
    enemy->SetAwareness(EnemyAwareness::Aware);
    // The aim must have faded in fully, or the fade itself would turn the chest and be taken for a
    // flinch.
    Frames(20);
    // Found by name because layer order may change. A negative index means that there is no such
    // layer, and it must not reach the state query.
    const int flinch = animator->controller()->FindLayer("Flinch");
    ASSERT_GE(flinch, 0);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(flinch).name, "Still");
    auto* rig = enemy->GetComponentInChildren<Engine::HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    Engine::Transform* chest = rig->GetBone(Engine::HumanBone::Chest);
    ASSERT_NE(chest, nullptr);
    // The settled aim is the measure for both angle checks: far from it during the flinch, near it
    // again afterwards.
    const glm::quat aiming = chest->localRotation();

    Engine::Transform* hips = nullptr;
    for (const Engine::Muscle& m : enemy->GetComponent<Engine::Ragdoll>()->muscles())
        if (Engine::Collider* c = m.collider.Get(); c && c->gameObject()->name() == "Hips") hips = c->transform();
    ASSERT_NE(hips, nullptr);
    // The hips are chosen because a hit there wounds; the head shot of the test above would kill
    // and leave nothing to recover.
    const glm::vec3 eye = hips->position() + enemy->transform()->forward() * 5.0f;
    enemy->Hit(Engine::Ray(eye, hips->position() - eye));
    ASSERT_TRUE(enemy->IsEnemyAlive()) << "one body shot";
    // Six frames land in the middle of the jolt, and the forty after that are long enough for it
    // to end. Changing the length or blend of the clip may need new counts.
    Frames(6);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(flinch).name, "Flinch");
    EXPECT_GT(Engine::QuatAngle(chest->localRotation(), aiming), 8.0f) << "the chest thrown back";
    Frames(40);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(flinch).name, "Still");
    EXPECT_LT(Engine::QuatAngle(chest->localRotation(), aiming), 2.5f) << "back to its aim (it breathes a little)";
}

} // namespace
} // namespace LevelTesting

namespace LevelTesting {
namespace {

// An enemy template copied under an inactive holder, so that its settings can be
// changed before it wakes, as a level's fields are.
EnemyRoot* PlaceEnemy(const std::string& path, EnemyTypes type, const glm::vec3& at) {
    // Returns null when the template does not load; callers assert on it before using the result.
    auto tmpl = Engine::Resources::Load(path);
    if (!tmpl) return nullptr;
    Engine::GameObject* holder = Engine::GameObject::Create("Holder");
    holder->SetActive(false);
    Engine::GameObject* copy = Engine::Instantiate(*tmpl, holder->transform());
    copy->transform()->SetPosition(at);
    copy->transform()->SetRotation(Engine::EulerDegrees({0, 180, 0}));
    // The type is set while the holder still keeps the copy asleep, because the skin is chosen on
    // waking.
    EnemyRoot* root = copy->GetComponent<EnemyRoot>();
    root->CurrentEnemyType = type;
    holder->SetActive(true);
    return root;
}

TEST_F(EnemyLevelTest, TheEnemyTemplateShowsTheSkinOfEachType) {
    for (const auto& entry : Tolvar::Core::EnumTable<EnemyTypes>()) {
        SCOPED_TRACE(std::string(entry.name));
        // One capture per type, so that a message from one skin is not counted against the next.
        Engine::LogCapture log;
        EnemyRoot* root = PlaceEnemy("Enemies/Enemy_Pistol", entry.value, {0, 0, 10});
        ASSERT_NE(root, nullptr);
        Frames(1);
        ASSERT_NE(root->CurrentEnemy.Get(), nullptr);
        std::vector<std::string> skins;
        for (Engine::Transform* child : root->EnemyRootTransforms[0]->children())
            if (child->gameObject()->GetComponent<Engine::HumanoidSkin>()) skins.push_back(child->gameObject()->name());
        // Comparing the whole list catches a missing skin, a wrong one and a leftover second one
        // alike.
        EXPECT_EQ(skins, std::vector<std::string>{std::string(entry.name)});
        EXPECT_EQ(log.Count("CHAR IS NOT FOUND"), 0u);
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
        // Destroying the holder takes the enemy with it. The frame afterwards lets the removal
        // finish before the next type is placed on the same spot.
        Engine::Destroy(root->gameObject()->ParentObject());
        Frames(1);
    }
}

TEST_F(EnemyLevelTest, EachWeaponTemplateFiresItsProjectiles) {
    // The count is what a single Shoot call yields. The machine gun and the boss launch two
    // projectiles, the others one.
    const struct {
        const char* path;
        const char* projectile;
        size_t count;
    } cases[] = {{"Enemies/Enemy_Pistol", "EnemyBullet", 1}, {"Enemies/Enemy_MachineGun", "EnemyBullet", 2},
                 {"Enemies/Enemy_Arrow", "EnemyArrow", 1},   {"Enemies/Enemy_Knife", "Knife", 1},
                 {"Enemies/Enemy_Rock", "Rock", 1},          {"Enemies/Enemy_NinjaStar", "NinjaStar", 1},
                 {"Enemies/Boss", "EnemyBullet", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The same character type holds each weapon, so a failure points to the weapon's template
        // and not to a skin.
        EnemyRoot* root = PlaceEnemy(c.path, EnemyTypes::gangster, {0, 0, 10});
        ASSERT_NE(root, nullptr);
        Frames(1);
        Enemy* enemy = root->CurrentEnemy.Get();
        ASSERT_NE(enemy, nullptr);
        Shooter* shooter = enemy->GetShooter();
        ASSERT_NE(shooter, nullptr);
        enemy->SetAwareness(EnemyAwareness::Aware);
        Frames(1);
        enemy->Shoot();   // thrown weapons leave the hand at the throw animation's release
        // Stops at the first launch, within 180 frames. The exact count checked next therefore
        // also demands that both projectiles of a pair leave in the same frame.
        for (int i = 0; i < 180 && shooter->FiredBullets.empty(); ++i) Frames(1);
        ASSERT_EQ(shooter->FiredBullets.size(), c.count);
        for (const auto& b : shooter->FiredBullets) EXPECT_EQ(b->gameObject()->name(), c.projectile);
        // Cleared before the next template, so that no earlier enemy is left beside the one being
        // tested.
        Engine::Destroy(root->gameObject()->ParentObject());
        Frames(1);
    }
}

} // namespace
} // namespace LevelTesting
