/*
 * Follows enemy projectiles from the choice of an aim point to the moment they are put away.
 * Shooter spawns them at the muzzles and launches them a frame later; in flight each one tests
 * whether it will touch the player, colours its aim line by the answer, and on contact kills,
 * passes or stops. The fixture supplies a flow and a built player whose state, protection and
 * tornado the tests set directly. Because launch and hit test each need a frame, the number of
 * frames run before a check matters throughout.
 */
#include "game/gameplay/enemies/Bullet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/gameplay/enemies/EnemyTestSupport.h"
#include "game/gameplay/enemies/Shooter.h"
#include "engine/platform/Log.h"

using Tolvar::Utils::UserPrefs;

namespace EnemyTesting {
namespace {

// The arguments are the shot's index, the level and whether the player is on a beam. Level 1
// ignores the index; above it the first nine shots follow a fixed table, in which some entries ask
// for a random part instead of naming one.
TEST(AimTable, LevelOneAimsEveryShotAtTheHeadOthersWalkDownTheBody) {
    for (int n = 0; n < 10; ++n) EXPECT_EQ(ChooseAimPart(n, 1, false), (AimChoice{BodyEffectors::Head, false})) << n;

    using B = BodyEffectors;
    const AimChoice random{B::None, true};
    const std::vector<AimChoice> expected = {{B::Head, false},     {B::Spine, false},    {B::LeftFoot, false},
                                             {B::RightHand, false}, random,               {B::RightFoot, false},
                                             {B::LeftHand, false},  random,               random};
    // One level just past the first and one far beyond it must give the same table.
    for (int level : {2, 30})
        for (size_t n = 0; n < expected.size(); ++n)
            EXPECT_EQ(ChooseAimPart(static_cast<int>(n), level, false), expected[n]) << "level " << level << " n " << n;
    EXPECT_EQ(ChooseAimPart(0, 2, true), (AimChoice{B::Spine, false})) << "on a beam the first goes to the spine";
    EXPECT_EQ(ChooseAimPart(1, 2, true), (AimChoice{B::Spine, false}));
}

// Fixture with a player at the origin and level 2, where shots walk down the aim table. The first
// shot of a shooter goes to the head there, which the single-shot tests below rely on.
class EnemyFireTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        SetLevel(2);
        MakeFlow();
        player_.Build({0, 0, 0});
    }
    /// Fires one volley and lets it leave the muzzles.
    std::vector<Bullet*> Volley(BuiltEnemy& e, int count = 1) {
        // Returns every projectile in the scene, not just the new ones. Callers that take the
        // first element must make sure that earlier flights have ended.
        e.shooter->ShootPlayer(count, e.enemy);
        Frames(1);
        return SceneBullets();
    }
    // How far the projectile has flown beyond its aim point; negative while it is still on its
    // way.
    static float Past(const Bullet* b) { return b->coveredDistance - b->startDistance; }
};

TEST_F(EnemyFireTest, AVolleyFiresOnePerMuzzlePerCountOneFrameLaterDownTheAimTable) {
    BuiltEnemy e = MakeEnemy({.muzzles = 2});
    e.shooter->ShootPlayer(2, e.enemy);
    // Read before any frame runs, when the projectiles have been asked for but not launched.
    const auto waiting = e.shooter->FiredBullets;
    EXPECT_TRUE(waiting.empty()) << "nothing is launched in the frame it is spawned";
    EXPECT_TRUE(SceneBullets().empty());

    Frames(1);
    const std::vector<Bullet*> bullets = SceneBullets();
    ASSERT_EQ(bullets.size(), 4u) << "two counts times two muzzles";
    EXPECT_EQ(e.shooter->FiredBullets.size(), 4u);
    // Four shots take the table's first four entries. The count therefore runs on across muzzles
    // and rounds instead of restarting for each.
    const BodyEffectors aimedAt[] = {BodyEffectors::Head, BodyEffectors::Spine, BodyEffectors::LeftFoot,
                                     BodyEffectors::RightHand};
    for (size_t i = 0; i < bullets.size(); ++i)
        EXPECT_EQ(bullets[i]->targetPosition, player_.parts[aimedAt[i]]->position()) << "bullet " << i;
    // A set drops duplicates, so a size of four shows that the pool did not hand out one
    // projectile twice.
    std::set<Bullet*> distinct(bullets.begin(), bullets.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (Bullet* b : bullets) {
        EXPECT_TRUE(b->IsBulletFired);
        EXPECT_EQ(b->MyShooter.Get(), e.shooter);
        EXPECT_EQ(b->transform()->parent(), nullptr) << "free of the muzzle once launched";
        EXPECT_NEAR(glm::length(b->Rigidbody()->velocity()), Bullet::BulletForce(), 1e-3f);
        // Both vectors have length 1, so a dot of 1 means that the projectile points the way it
        // flies.
        EXPECT_NEAR(glm::dot(b->transform()->forward(), b->GetDirection()), 1.0f, 1e-5f);
    }
}

TEST_F(EnemyFireTest, ABossFiresProjectilesOneAndThreeQuartersTheirSize) {
    BuiltEnemy boss = MakeEnemy({.boss = true});
    // An ordinary enemy fires in the same frame as a control: the larger scale must not leak to
    // the shared template. It stands 2 units aside to keep the projectiles apart.
    BuiltEnemy guard = MakeEnemy({.position = {2, 0, 10}});
    boss.shooter->ShootPlayer(1, boss.enemy);
    guard.shooter->ShootPlayer(1, guard.enemy);
    Frames(1);
    ASSERT_EQ(SceneBullets().size(), 2u);
    // Each shooter keeps its own list, so index 0 is that shooter's shot whatever the order in the
    // scene.
    EXPECT_EQ(boss.shooter->FiredBullets[0]->transform()->localScale(), glm::vec3(1.75f));
    EXPECT_EQ(guard.shooter->FiredBullets[0]->transform()->localScale(), glm::vec3(1.0f));
}

TEST_F(EnemyFireTest, ThrownWeaponsAndArrowsComeFromTheirTemplates) {
    BuiltEnemy knife = MakeEnemy({.gun = GunType::Knife});
    BuiltEnemy archer = MakeEnemy({.gun = GunType::Arrow, .position = {2, 0, 10}});
    EXPECT_TRUE(knife.shooter->IsThrowable);
    EXPECT_FALSE(knife.gun->gameObject()->activeSelf()) << "the pistol model shows only for Pistol";
    EXPECT_TRUE(archer.shooter->IsArrow);

    // For a thrown weapon Shoot only starts the animation. The ShootThrow message, sent by hand
    // here, does the release, while the archer fires from Shoot directly.
    knife.enemy->Shoot();   // the throw animation releases the knife
    EXPECT_EQ(knife.animator->LastTrigger(), "Throw");
    knife.enemy->gameObject()->SendMessage("ShootThrow");
    archer.enemy->Shoot();
    Frames(1);
    ASSERT_EQ(SceneBullets().size(), 2u);
    EXPECT_EQ(knife.shooter->FiredBullets[0]->gameObject()->name(), "Knife");
    EXPECT_EQ(archer.shooter->FiredBullets[0]->gameObject()->name(), "EnemyArrow");
}

TEST_F(EnemyFireTest, ARedProjectileKillsTheStandingPlayerOnContact) {
    BuiltEnemy e = MakeEnemy();
    Bullet* b = Volley(e)[0];
    // Volley ends at the launch; this further frame lets the hit test run and set the line.
    Frames(1);
    EXPECT_TRUE(b->GetIfIsTouchingPlayer());
    EXPECT_EQ(b->AimLineColor, Bullet::kTouchingColor);
    EXPECT_NEAR(glm::length(b->AimLineEnd - b->AimLineStart), Bullet::kAimLineLength, 1e-3f);
    const Engine::LineRenderer* line = b->LineRenderer.Get();
    ASSERT_NE(line, nullptr) << "the template's line renderer draws it";
    EXPECT_EQ(line->startColor, Bullet::kTouchingColor);
    // The renderer must draw the same two points that the projectile computed, in world space.
    EXPECT_EQ(line->WorldPositions(), (std::vector<glm::vec3>{b->AimLineStart, b->AimLineEnd}));

    ASSERT_TRUE(FramesUntil([&] { return !player_.deaths.empty(); }));
    // The death is recorded with the rigidbody of the part that was hit, so the reaction can start
    // from the head and not from the body as a whole.
    EXPECT_EQ(player_.deaths[0], player_.parts[BodyEffectors::Head]->gameObject()->GetComponent<Engine::Rigidbody>());
    EXPECT_FALSE(b->IsOut()) << "it stops in the body";
    EXPECT_TRUE(SceneBullets().empty());
    EXPECT_TRUE(e.shooter->FiredBullets.empty());
}

TEST_F(EnemyFireTest, AGreenProjectilePassesThroughTheBody) {
    BuiltEnemy e = MakeEnemy();
    Bullet* b = Volley(e)[0];
    Engine::Transform* head = player_.parts[BodyEffectors::Head].Get();
    const glm::vec3 rest = head->position();
    // Moved after the launch but before the hit test has an answer. The projectile keeps the aim
    // point it was given, so it flies at the empty spot.
    head->SetPosition(rest + glm::vec3(0.5f, 0, 0));   // the player bends the head out of the way
    Frames(1);
    EXPECT_FALSE(b->GetIfIsTouchingPlayer());
    EXPECT_EQ(b->AimLineColor, Bullet::kClearColor);
    EXPECT_EQ(b->LineRenderer->endColor, Bullet::kClearColor);

    // The dodge is over: the line stays green while the head comes back into the path.
    player_.state = PlayerState::BulletCamera;
    // The head is in the path again, so it is the stored answer, and not a miss, that has to keep
    // the player alive.
    head->SetPosition(rest);
    ASSERT_TRUE(FramesUntil([&] { return !b->IsOut(); }));
    EXPECT_TRUE(player_.deaths.empty());
}

TEST_F(EnemyFireTest, ARunningOrProtectedPlayerIsNotKilled) {
    BuiltEnemy e = MakeEnemy();
    // The test needs a red projectile first, so the player stands idle for the frame that decides
    // it and starts running afterwards.
    player_.state = PlayerState::Idle;
    Bullet* b = Volley(e)[0];
    Frames(1);
    ASSERT_TRUE(b->GetIfIsTouchingPlayer());
    player_.state = PlayerState::Running;   // the hit test keeps its last answer while running
    ASSERT_TRUE(FramesUntil([&] { return !b->IsOut(); }));
    EXPECT_TRUE(player_.deaths.empty());

    player_.state = PlayerState::Dodging;
    player_.isProtected = true;
    // The first projectile is gone by now, so the first element is the new one.
    Bullet* c = Volley(e)[0];
    ASSERT_TRUE(FramesUntil([&] { return !c->IsOut(); }));
    EXPECT_TRUE(player_.deaths.empty());
    // Counts over the whole test: the projectile that met a running player must not have completed
    // a dodge as well.
    EXPECT_EQ(PlayerSide::DodgesCompleted(), 1u) << "the body armour ends dodge mode at once";
}

TEST_F(EnemyFireTest, TheLineFreezesOneUnitPastTheAimPointAndTheProjectileGoesAtTwo) {
    BuiltEnemy e = MakeEnemy();
    Bullet* b = Volley(e)[0];
    // With the body 5 units aside the projectile reaches neither head nor limbs, so only distance
    // can end its flight.
    player_.body->transform()->SetPosition({5, 0, 0});   // nothing left in its way
    ASSERT_TRUE(FramesUntil([&] { return !b->IsBulletActive; }));
    EXPECT_GT(Past(b), 1.0f);
    // The check runs once per physics step, and a step covers up to 0.3. From 0.9 past the point
    // the next look comes at about 1.2, so the mark can be overshot but not by more than a step.
    EXPECT_LE(Past(b), 1.0f + 0.3f + 1e-3f) << "within one physics step of the mark";
    const glm::vec3 frozen = b->AimLineStart;
    EXPECT_TRUE(b->IsOut()) << "still flying and listed";
    EXPECT_EQ(SceneBullets().size(), 1u);
    Frames(1);
    EXPECT_EQ(b->AimLineStart, frozen);

    ASSERT_TRUE(FramesUntil([&] { return !b->IsOut(); }));
    EXPECT_TRUE(SceneBullets().empty());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    // The literal is the muzzle position this default enemy fires from. Flight length is the way
    // to the aim point plus 2, with 0.35 allowed for one step of overshoot.
    const float flown = glm::length(b->transform()->position() - glm::vec3(0.25f, 1.4f, 9.7f));
    EXPECT_NEAR(flown, glm::length(b->targetPosition - glm::vec3(0.25f, 1.4f, 9.7f)) + 2.0f, 0.35f)
        << "put away two units past its aim point";
}

// The shipped model: its tag and physics layer must let a projectile touch it.
TEST_F(EnemyFireTest, AProjectileKnocksThePlayersHatOffAndFliesOn) {
    // The hat hangs from the moving head, as on the real character, but is built here so that its
    // place in the path is exact.
    Engine::Transform* head = player_.parts[BodyEffectors::Head].Get();
    Engine::GameObject* holder = Engine::GameObject::Create("Accessories", head);
    // Inactive until the parent, folder and type are set; waking then loads and puts on the hat,
    // which the assertion after activation confirms.
    holder->SetActive(false);
    Hat* hat = holder->AddComponent<Hat>();
    Engine::GameObject* models = Engine::GameObject::Create("HatHolder", holder->transform());
    models->transform()->SetLocalPosition({0, 0.1f, 0.4f});   // brim first, in the bullet's path
    hat->HatParent.Reset(models->transform());
    hat->ModelsFolder = Hat::kModelsFolder;
    hat->CurrentHatType = HatType::CowboyHat2;
    holder->SetActive(true);
    player_.hat.Reset(hat);
    ASSERT_TRUE(hat->isHatWore);
    // Held separately because the model must still be found after it has left the holder.
    Engine::GameObject* cowboy = hat->currentHatGO.Get();
    ASSERT_EQ(cowboy->name(), "CowboyHat2");

    BuiltEnemy e = MakeEnemy();
    Bullet* b = Volley(e)[0];
    // Losing its parent is the first sign of a hat knocked off, so the checks after it see the
    // moment of contact, with the projectile still out.
    ASSERT_TRUE(FramesUntil([&] { return cowboy->transform()->parent() == nullptr; }));
    EXPECT_FALSE(cowboy->GetComponent<Engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(b->IsOut()) << "the hat does not stop it";
    ASSERT_TRUE(FramesUntil([&] { return !b->IsOut(); }));
    // Exactly one death: touching the hat must not count as a hit on the player, and must not use
    // up the hit on the head.
    EXPECT_EQ(player_.deaths.size(), 1u) << "and it goes on into the head";
}

TEST_F(EnemyFireTest, TwoContactsInOneStepPutTheProjectileAwayOnce) {
    BuiltEnemy e = MakeEnemy();
    // Two walls in the same place between the enemy and the player.
    for (const char* name : {"WallA", "WallB"}) {
        // Identical boxes make both contacts fall in the same physics step, which is the case
        // under test. WallA is made first and is expected to report first.
        Engine::GameObject* wall = Engine::GameObject::Create(name);
        wall->transform()->SetPosition({0, 1.5f, 5});
        wall->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 0.2f});
    }
    // Opened before the shot so that no message about its end is missed.
    Engine::LogCapture log;
    Bullet* b = Volley(e)[0];
    ASSERT_TRUE(FramesUntil([&] { return !b->IsOut(); }));
    EXPECT_TRUE(player_.deaths.empty());
    EXPECT_EQ(log.Count("<b>BULLET DESPAWNED BY WallA</b>"), 1u) << "the first wall stops it";
    EXPECT_EQ(log.Count("<b>BULLET DESPAWNED BY WallB</b>"), 0u) << "the second contact finds it put away";
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "already despawned"));

    Engine::GameObject* prototype = e.shooter->Bullet.Root();
    auto& pools = Engine::ObjectPools::Get();
    // Nothing counts as out any more. A projectile returned twice could drive this below zero.
    EXPECT_EQ(pools.SpawnedCount(prototype), 0);
    // Two spawns in a row show what the pool holds: had the projectile been stored twice, both
    // would return the same object.
    Engine::GameObject* first = pools.Spawn(prototype, nullptr);
    Engine::GameObject* second = pools.Spawn(prototype, nullptr);
    EXPECT_NE(first, second) << "the pool holds the projectile once";
}

TEST_F(EnemyFireTest, ALaunchIgnoresAProjectilePutAwayOrReusedWhileItWaited) {
    BuiltEnemy e = MakeEnemy();
    // Spawned inside a wall: waiting at the muzzle it ignores the contact.
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    // The box encloses the muzzle, so the projectile is in contact from the moment it appears and
    // would be put away if waiting ones reacted.
    wall->transform()->SetPosition(e.gun->EffectTransform[0]->position());
    wall->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    e.shooter->ShootPlayer(1, e.enemy);
    Frames(1);
    ASSERT_EQ(SceneBullets().size(), 1u);
    EXPECT_TRUE(SceneBullets()[0]->IsOut());

    // Removed so that the next shots are affected by the explicit Despawn alone.
    Engine::Destroy(wall);
    Bullet* waiting = nullptr;
    e.shooter->ShootPlayer(1, e.enemy);
    // The new one is the only projectile out and not yet fired.
    for (Engine::Transform* t : e.gun->EffectTransform[0]->children())
        if (Bullet* c = t->gameObject()->GetComponent<Bullet>()) waiting = c;
    ASSERT_NE(waiting, nullptr);
    // Put away between spawn and launch, while its launch is still pending for the next frame.
    waiting->Despawn();
    Frames(1);
    EXPECT_FALSE(waiting->IsBulletFired) << "a projectile put away is not launched";
    // This one is the shot fired out of the wall at the start; the projectile put away adds
    // nothing.
    EXPECT_EQ(e.shooter->FiredBullets.size(), 1u);

    // Put away and handed out again before its launch: only the new flight's launch counts.
    e.shooter->ShootPlayer(1, e.enemy);
    Bullet* reused = nullptr;
    for (Engine::Transform* t : e.gun->EffectTransform[0]->children())
        if (Bullet* c = t->gameObject()->GetComponent<Bullet>()) reused = c;
    ASSERT_NE(reused, nullptr);
    // Returning it lets the next shot receive the same object, now with two launches pending for
    // it. Checking only whether the projectile is out would let the old launch through.
    reused->Despawn();
    e.shooter->ShootPlayer(1, e.enemy);
    Frames(1);
    // The first flight and the new one make two. A third entry would mean that the stale launch
    // had also run.
    EXPECT_EQ(e.shooter->FiredBullets.size(), 2u) << "one launch for the new spawn, none for the stale one";
}

TEST_F(EnemyFireTest, TheTornadoSendsARedProjectileBackToKillItsShooter) {
    BuiltEnemy e = MakeEnemy({.muzzles = 2});
    const std::vector<Bullet*> bullets = Volley(e);
    ASSERT_EQ(bullets.size(), 2u);
    // Raised after the launch, so it has to act on projectiles already in the air.
    player_.tornado = true;
    Frames(1);
    for (Bullet* b : bullets) EXPECT_EQ(b->AimLineStart, b->AimLineEnd) << "the lines collapse to points";

    // Two projectiles are out on purpose: a push repeated for each of the shooter's projectiles
    // would double the speed and fail the next check, and with one it would go unnoticed.
    ASSERT_TRUE(FramesUntil([&] { return bullets[0]->IsReturning(); }));
    EXPECT_NEAR(glm::length(bullets[0]->Rigidbody()->velocity()), Bullet::BulletForce(), 1e-3f)
        << "one launch impulse back, however many projectiles its shooter has out";
    EXPECT_GT(bullets[0]->Rigidbody()->velocity().z, 0.0f) << "towards the shooter";
    EXPECT_TRUE(player_.deaths.empty());
    EXPECT_TRUE(e.enemy->IsEnemyAlive());

    // The way back needs its own wait, as the enemy dies on contact and not when the projectile
    // turns.
    ASSERT_TRUE(FramesUntil([&] { return !e.enemy->IsEnemyAlive(); }));
    EXPECT_FALSE(bullets[0]->IsOut());
    EXPECT_TRUE(player_.deaths.empty());
}

} // namespace
} // namespace EnemyTesting
