/*
 * Drives built enemies through hits, deaths, look selection, shooting and awareness changes,
 * mostly by calling the enemy directly. A test sets the level, profile or manager values first,
 * then builds the flow and the enemies, because an enemy takes its health and starting stance
 * while it is being built. Outcomes are read from the enemy itself, from the recording animator
 * and ragdoll, and from the checkpoint, the profile and the recorded analytics. Frames are run
 * only where work is deferred, such as destroys, projectiles and timed moves.
 */
#include "game/gameplay/enemies/Enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderers.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/EnemyTestSupport.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

namespace EnemyTesting {
namespace {

// The levels sit on both sides of each step, 14 against 15 and 29 against 30, so a boundary moved
// by one level fails here. Level 70 checks that the last band does not rise further by then.
TEST_F(EnemyTest, HealthFollowsTheLevelBand) {
    const struct {
        int level;
        int health;
    } cases[] = {{1, 100}, {14, 100}, {15, 150}, {29, 150}, {30, 200}, {70, 200}};
    for (const auto& c : cases) {
        // The level has to be set before the enemy is built, since both health values are read
        // straight after MakeEnemy with no frame in between.
        SetLevel(c.level);
        BuiltEnemy e = MakeEnemy();
        EXPECT_EQ(e.enemy->enemyHealth, c.health) << "level " << c.level;
        EXPECT_EQ(e.root->maxHealth, c.health) << "level " << c.level;
    }
}

TEST_F(EnemyTest, FourBodyHitsKillWhileTheBarFillsThenHides) {
    MakeFlow();
    gm_->ColorizeEnemyOnDead = true;
    gm_->EnemyDeadColor = Engine::Color(0.35f, 0.35f, 0.35f);
    BuiltEnemy e = MakeEnemy();
    // The built enemy has no renderer, so one is added to the spine's object to give the death
    // tint something to colour.
    auto* shirt = e.spine->gameObject()->AddComponent<Engine::MeshRenderer>();
    Frames(1);
    EXPECT_FLOAT_EQ(e.fill->localPosition().x, 0.0f) << "full health";
    // The fill moves by 0.46 times the share of health lost. A hit takes 30 of 100, so the offsets
    // are 0.138, 0.276 and 0.414.
    const std::vector<float> fills = {0.46f * 0.3f, 0.46f * 0.6f, 0.46f * 0.9f};
    for (size_t i = 0; i < fills.size(); ++i) {
        e.enemy->Hit(RayTo(e.spine->transform()->position()));
        EXPECT_EQ(e.enemy->enemyHealth, 100 - 30 * static_cast<int>(i + 1));
        EXPECT_NEAR(e.fill->localPosition().x, fills[i], 1e-5f);
        EXPECT_TRUE(e.enemy->IsEnemyAlive());
    }
    ASSERT_EQ(e.ragdoll->hits.size(), 3u) << "every body hit pushes the struck part";
    EXPECT_NEAR(glm::length(e.ragdoll->hits[0].force), 10.0f * 4.0f, 1e-4f);

    // Only 10 health is left and the hit is worth 30. The result must stop at 0, not reach -20.
    e.enemy->Hit(RayTo(e.spine->transform()->position()));
    EXPECT_FALSE(e.enemy->IsEnemyAlive());
    EXPECT_EQ(e.enemy->enemyHealth, 0);
    EXPECT_TRUE(e.ragdoll->limp);
    EXPECT_FALSE(e.bar->gameObject()->activeSelf());
    EXPECT_FALSE(e.bar->isHealthActive);
    EXPECT_EQ(checkpoint_->killedEnemies.size(), 1u);
    EXPECT_EQ(e.gun->transform()->parent(), nullptr) << "the gun drops";
    EXPECT_EQ(shirt->material.color, gm_->EnemyDeadColor) << "the level greys its dead";

    // Dead: a shot only pushes the body.
    e.enemy->Hit(RayTo(e.spine->transform()->position()));
    EXPECT_EQ(e.enemy->enemyHealth, 0);
    // Three wounding hits, the killing hit and this last one make five pushes, while the list of
    // killed enemies stays at one.
    EXPECT_EQ(e.ragdoll->hits.size(), 5u);
    EXPECT_EQ(checkpoint_->killedEnemies.size(), 1u);
}

// An enemy that dies where another stands behind it (shot in the middle of a
// cover roll, say) must not leave its standing capsule there: the player's
// shots, which stop at the first enemy collider they meet, could never reach
// the one behind again and the checkpoint would never be cleared.
TEST_F(EnemyTest, ADeadEnemyNoLongerShieldsTheOneBehindIt) {
    MakeFlow();
    BuiltEnemy behind = MakeEnemy({.position = {0, 0, 12}});
    // A little to the side: its capsule is in the line of fire, its bones are not.
    BuiltEnemy front = MakeEnemy({.position = {-0.25f, 0, 8}});
    Frames(1);
    // Both layers are needed: the standing capsule is on Enemy and the bones are on EnemyRagdoll.
    const Engine::LayerMask shots = Engine::LayerMask::GetMask({"Enemy", "EnemyRagdoll"});
    const Engine::Ray ray = RayTo(behind.head->transform()->position());
    // Returns the nearest collider on the ray within 100 units, or null when there is none. The
    // same ray is used before and after the death, so only the front enemy's state can change the
    // answer.
    auto firstMet = [&] {
        Engine::RaycastHit hit;
        return Engine::Physics::Raycast(ray, hit, 100.0f, shots) ? hit.collider : nullptr;
    };
    ASSERT_EQ(firstMet(), front.enemy->GetComponent<Engine::CapsuleCollider>()) << "alive, it stands in the way";
    front.enemy->Kill();
    Frames(1);
    EXPECT_EQ(firstMet(), behind.enemy->GetComponent<Engine::CapsuleCollider>()) << "dead, it no longer does";
    // The ray still meets the rear capsule before the head inside it. Hit has to find the head
    // bone all the same, because a body hit would only take 30 and leave this enemy alive.
    behind.enemy->Hit(ray);
    EXPECT_FALSE(behind.enemy->IsEnemyAlive()) << "the headshot lands";
}

// Headshots short of the set number cost 30 like a body hit, and the last one kills whatever
// health remains. With setting 3 the health goes 100, 70, 40, dead, although a third loss of 30
// would have left 10. Settings 0 and 1 both kill at once.
TEST_F(EnemyTest, HeadshotBulletSetsHowManyHeadshotsKill) {
    const struct {
        int setting;
        std::vector<int> healthAfterEach;   // -1: dead
    } cases[] = {{0, {-1}}, {1, {-1}}, {3, {70, 40, -1}}};
    for (const auto& c : cases) {
        // The remote value as start-up stores it in the profile; the game flow reads it at creation.
        ResetRun();
        player_.Install();
        UserPrefs::SetRemote<int>(Remote::headshot_bullet, c.setting);
        MakeFlow();
        BuiltEnemy e = MakeEnemy();
        for (size_t i = 0; i < c.healthAfterEach.size(); ++i) {
            ASSERT_TRUE(e.enemy->IsEnemyAlive()) << "setting " << c.setting << " shot " << i;
            e.enemy->Hit(RayTo(e.head->transform()->position()));
            if (c.healthAfterEach[i] < 0) EXPECT_FALSE(e.enemy->IsEnemyAlive()) << "setting " << c.setting;
            else EXPECT_EQ(e.enemy->enemyHealth, c.healthAfterEach[i]) << "setting " << c.setting;
        }
        EXPECT_FALSE(e.enemy->IsEnemyAlive()) << "setting " << c.setting;
    }
    // Only the kills are headshot feedback.
    int events = 0;
    // The count spans all three cases, each ending in one headshot kill. The two survived
    // headshots of setting 3 add nothing.
    for (const AnalyticsEvent& ev : Quillon::Recorded()) events += ev.name == "headshot_achieved";
    EXPECT_EQ(events, 3);
}

// Boss health is rounds times 1.5 hits times 30 damage: 10 rounds give 450 and 3 rounds give 135.
// The magazine size must be set before the boss is built, and UpdateHealth works it out again
// after a change.
TEST_F(EnemyTest, ABossHasOneAndAHalfHitsPerRoundAndLosesFortyFivePerHeadshot) {
    MakeFlow();
    player_.totalAmmo = 10;
    BuiltEnemy boss = MakeEnemy({.boss = true});
    EXPECT_EQ(boss.enemy->enemyHealth, 450);
    EXPECT_EQ(boss.root->unpin, 1.5f);
    player_.totalAmmo = 3;
    boss.root->UpdateHealth();
    EXPECT_EQ(boss.enemy->enemyHealth, 135);
    EXPECT_EQ(boss.root->maxHealth, 135);

    gm_->HeadShotCount = 1;
    boss.enemy->headShotCount = 1;
    // The headshot takes 45, from 135 to 90, and the body hit after it takes the usual 30, down to
    // 60.
    boss.enemy->Hit(RayTo(boss.head->transform()->position()));
    EXPECT_EQ(boss.enemy->enemyHealth, 90) << "a boss headshot is 1.5 body hits, not a kill";
    boss.enemy->Hit(RayTo(boss.spine->transform()->position()));
    EXPECT_EQ(boss.enemy->enemyHealth, 60);
}

TEST_F(EnemyTest, APhysicalBulletDamagesLikeAShotButCountsNothing) {
    MakeFlow();
    BuiltEnemy e = MakeEnemy();
    // This overload of Hit is told which part was struck instead of finding it with a ray, so the
    // collider and its body are filled in by hand.
    Engine::Collision c;
    c.collider = e.spine;
    c.rigidbody = e.spine->attachedRigidbody();
    e.enemy->Hit(c);
    EXPECT_EQ(e.enemy->enemyHealth, 70);
    c.collider = e.head;
    c.rigidbody = e.head->attachedRigidbody();
    // At 70 health a body hit would leave 40, so the death shows that the struck head decided it.
    e.enemy->Hit(c);
    EXPECT_FALSE(e.enemy->IsEnemyAlive());
    EXPECT_EQ(UserPrefs::GetKillCount(), 0);
    EXPECT_EQ(e.ragdoll->hits.size(), 2u);
}

TEST_F(EnemyTest, TheModelIsChosenByTheEndOfItsTrimmedName) {
    // One container with looks "  gang_jeans_guy ", "jeans_guy_red" and "rapper": jeans_guy picks the first.
    BuiltEnemy e = MakeEnemy({.type = EnemyTypes::rapper});
    Engine::Transform* character = e.root->EnemyRootTransforms[0].Get();
    // Trimmed, this name ends in jeans_guy and matches. The next one only starts with it and must
    // not match. The matching look starts inactive, so it being active at the end shows that it
    // was switched on.
    Engine::GameObject::Create("  gang_jeans_guy ", character)->SetActive(false);
    Engine::GameObject::Create("jeans_guy_red", character);
    e.root->CurrentEnemyType = EnemyTypes::jeans_guy;
    e.root->UpdateEnemyType(true);
    Frames(1);   // destroys happen at the frame's end
    std::vector<std::string> left;
    for (Engine::Transform* child : character->children()) left.push_back(child->gameObject()->name());
    // The comparison covers order as well as names. Both rapper, which MakeEnemy created, and
    // jeans_guy_red are destroyed.
    EXPECT_EQ(left, (std::vector<std::string>{"Armature", "Shooter", "  gang_jeans_guy "}))
        << "the unused looks are gone, bones and weapon stay";
    EXPECT_EQ(e.root->CurrentEnemy.Get(), e.enemy);

    // No look of the type: the first leaf of the first container, with the log line.
    e.root->CurrentEnemyType = EnemyTypes::Maid;
    e.root->UpdateEnemyType(false);
    EXPECT_EQ(e.root->CurrentEnemy.Get(), e.enemy);
    // The object keeps its spaces, as trimming serves only the comparison, so Find needs the full
    // untrimmed name.
    EXPECT_TRUE(character->Find("  gang_jeans_guy ")->gameObject()->activeSelf());
}

TEST_F(EnemyTest, ARootWithoutModelsOrBarAndAShooterWithoutGunSkipQuietly) {
    MakeFlow();
    Engine::GameObject* empty = Engine::GameObject::Create("EmptyRoot");
    // Kept inactive until its container is listed, so that activation already meets a container
    // without any looks.
    empty->SetActive(false);
    EnemyRoot* root = empty->AddComponent<EnemyRoot>();
    Engine::GameObject::Create("NoLeaves", Engine::GameObject::Create("Group", empty->transform())->transform())
        ->AddComponent<Engine::BoxCollider>();
    root->EnemyRootTransforms.emplace_back(empty->transform()->Find("Group/NoLeaves"));
    empty->SetActive(true);
    EXPECT_EQ(root->CurrentEnemy.Get(), nullptr);
    root->UpdateHealth();
    root->DetachHat();
    root->UpdateHealthBar(10);

    BuiltEnemy e = MakeEnemy();
    // A maximum of zero would turn the health share into a division by zero, and the fill's
    // position must not become NaN from it.
    e.bar->maxHealth = 0;
    e.bar->UpdateHealth(50);
    EXPECT_FALSE(std::isnan(e.fill->localPosition().x));

    Engine::Destroy(e.gun->gameObject());
    e.shooter->Gun.Reset();
    // The gun object goes at the end of the frame, so one frame passes before the shot is tried
    // without it.
    Frames(1);
    e.enemy->Shoot();
    Frames(2);
    EXPECT_TRUE(SceneBullets().empty());
}

TEST_F(EnemyTest, WhoFiresAndHowOften) {
    MakeFlow();
    // A lone boss fires one shot at the default setting and 2/3/4 by level at 0.
    const struct {
        // At setting 0 the count steps up after level 10 and again after level 20, so 10 and 11,
        // and 20 and 21, check each edge.
        int setting, level, count;
    } counts[] = {{2, 5, 1}, {0, 10, 2}, {0, 11, 3}, {0, 20, 3}, {0, 21, 4}};
    for (const auto& c : counts) {
        SetLevel(c.level);
        EXPECT_EQ(Enemy::CalculateBulletCount(c.setting), c.count) << c.setting << " at level " << c.level;
    }

    SetLevel(4);
    BuiltEnemy guard = MakeEnemy({.position = {-2, 0, 10}});
    BuiltEnemy shotgun = MakeEnemy({.gun = GunType::Shotgun, .position = {2, 0, 10}});
    BuiltEnemy boss = MakeEnemy({.boss = true, .position = {0, 0, 12}});
    RemoteConfig::GetInstance().LoadFromText(R"({"boss_fight_onoff": 1})", "test");
    // Asserted because the rest of the test means nothing if the boss fight is off.
    ASSERT_TRUE(BossManager::IsBossFightOn());

    boss.enemy->Shoot();
    shotgun.enemy->Shoot();
    Frames(2);
    EXPECT_TRUE(SceneBullets().empty()) << "the boss waits for its guards; a shotgun never fires";

    // Both companions have to die, as the boss fires only when it is alone.
    guard.enemy->Kill();
    shotgun.enemy->Kill();
    boss.enemy->Shoot();
    Frames(2);
    EXPECT_EQ(SceneBullets().size(), 1u) << "alone, the boss fires";
}

TEST_F(EnemyTest, AwarenessCoverAndFacing) {
    MakeFlow();
    gm_->EnemiesCover = true;
    player_.Build({0, 0, 0});
    // The starting awareness is set before the enemy is built, because the idle trigger and the
    // kinematic mode are expected right after MakeEnemy.
    gm_->EnemyStartType = EnemyAwareness::UnAware;
    BuiltEnemy archer = MakeEnemy({.gun = GunType::Arrow, .position = {3, 0, 10}});
    archer.root->DodgeAction = EnemyRoot::EnemyDodgeAction::Cover_BackFlip;
    EXPECT_EQ(archer.ragdoll->mode, "kinematic");
    EXPECT_EQ(archer.animator->LastTrigger(), "Stand_IdleGibiAyaktaDuruyor") << "unaware: the idle animation";
    EXPECT_EQ(archer.animator->Weight(2), 1.0f);

    archer.enemy->SetAwareness(EnemyAwareness::Aware);
    EXPECT_EQ(archer.ragdoll->mode, "active");
    EXPECT_EQ(archer.animator->LastTrigger(), "Arrow");
    EXPECT_EQ(archer.animator->Weight(1), 1.0f);
    EXPECT_EQ(archer.animator->Weight(2), 0.0f);

    Frames(1);
    // The player stands at the origin and the archer at (3, 0, 10), so this is the direction from
    // one to the other. Both vectors have length one, so a dot product near 1 means the same
    // facing.
    const glm::vec3 toPlayer = glm::normalize(glm::vec3(-3, 0, -10));
    const glm::vec3 sideways = Engine::AngleAxis(-90.0f, {0, 1, 0}) * toPlayer;
    EXPECT_NEAR(glm::dot(archer.enemy->transform()->forward(), sideways), 1.0f, 1e-4f)
        << "the bow is held sideways until the player shoots";

    player_.state = PlayerState::Shooting;
    Frames(1);
    EXPECT_NEAR(glm::dot(archer.enemy->transform()->forward(), toPlayer), 1.0f, 1e-4f);
    EXPECT_TRUE(archer.enemy->dodged);
    EXPECT_EQ(archer.animator->Weight(1), 0.0f);
    Frames(40);   // the cover move waits DodgeTimer (0.5 s)
    EXPECT_EQ(archer.animator->LastTrigger(), "Cover_BackFlip");
    EXPECT_TRUE(archer.animator->rootMotion);
    Engine::Transform* body = archer.animator->transform();
    const glm::vec3 placed = body->localPosition();
    body->SetLocalPosition(placed + glm::vec3(-1.8f, 0, 0));   // where the move's root motion took it
    Frames(92);   // 1.5 s into the move the enemy stands up: a target again
    EXPECT_FALSE(archer.animator->rootMotion) << "a looping move would carry it off for good";
    EXPECT_EQ(archer.animator->LastTrigger(), std::string(Tolvar::Core::EnumName(archer.root->IdleAnimation)));
    // The body was moved 1.8 away. Still being more than 0.5 off at this moment proves a gradual
    // return, and 35 frames later it must be home.
    EXPECT_GT(glm::distance(body->localPosition(), placed), 0.5f) << "it steps back, it does not jump";
    Frames(35);
    EXPECT_NEAR(glm::distance(body->localPosition(), placed), 0.0f, 1e-4f) << "back where the level put it";

    // Leaving the shooting state clears the dodged flag, yet a second shooting phase must not
    // repeat the move. The trigger list is never cleared, so the count covers both phases.
    player_.state = PlayerState::Idle;
    Frames(1);
    EXPECT_FALSE(archer.enemy->dodged);
    player_.state = PlayerState::Shooting;
    Frames(40);
    EXPECT_EQ(std::count(archer.animator->triggers.begin(), archer.animator->triggers.end(), "Cover_BackFlip"), 1)
        << "the cover move plays once per enemy";
}

} // namespace
} // namespace EnemyTesting
