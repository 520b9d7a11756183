#pragma once
// A fresh launch for the enemy tests: an empty profile and world, the project's
// physics layers, an empty projectile pool, and the player's side of the links
// played by a small body of tagged colliders standing at the origin and facing +Z.
//
// Enemies are built the way their templates are: a root with its settings, a
// group holding the character (the model container) with its looks, bones
// under an armature, a weapon holder with a gun and its muzzles, and a health
// bar. The character's animator and ragdoll are recorders.
#include <gtest/gtest.h>

#include "game/GameRunFixture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/Enumeration.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateRef.h"
#include "game/Globals.h"
#include "game/PlayerStandIns.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/enemies/EnemyRig.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/HealthBar.h"
#include "engine/pool/ObjectPools.h"
#include "game/gameplay/enemies/Shooter.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/enemies/Tornado.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/LevelTestSupport.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/Gun.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

namespace EnemyTesting {

// Plays no animation and only keeps what it was told. MakeEnemy adds it as a component on the
// character and links it to nothing, so the enemy has to find it there through the interface.
class RecordingAnimator : public Engine::Behaviour, public IEnemyAnimator {
public:
    // Every trigger in the order it was set. Nothing clears the list, so a test can also count how
    // often a move was started.
    std::vector<std::string> triggers;
    // Holds the last weight given to each layer; earlier values are overwritten.
    std::map<int, float> weights;
    // Starts as true, so a false reading shows that something switched it off.
    bool rootMotion = true;
    // The name is copied into a string, since the view it comes from may not outlive the call.
    void SetTrigger(std::string_view name) override { triggers.emplace_back(name); }
    void SetLayerWeight(int layer, float weight) override { weights[layer] = weight; }
    void SetApplyRootMotion(bool on) override { rootMotion = on; }
    // The interface asks for this from a const method but wants a transform that can be moved,
    // which is why const is cast away.
    Engine::Transform* Body() const override { return const_cast<RecordingAnimator*>(this)->transform(); }
    // Returns -1 for a layer that was never set, so an expected weight of 0 proves that 0 was
    // really written.
    float Weight(int layer) const {
        auto it = weights.find(layer);
        return it == weights.end() ? -1.0f : it->second;
    }
    std::string LastTrigger() const { return triggers.empty() ? "" : triggers.back(); }
};

// Records the ragdoll calls and simulates nothing: the bones stay where MakeEnemy put them,
// whatever force arrives.
class RecordingRagdoll : public Engine::Behaviour, public IEnemyRagdoll {
public:
    struct HitRecord {
        Engine::Rigidbody* part;
        float unpin;
        glm::vec3 force;
    };
    // Stays "none" until the enemy picks a mode, then holds the latest one.
    std::string mode = "none";
    bool limp = false;
    int clears = 0;
    // The bodies that count as parts of this enemy. MakeEnemy adds one for each bone it creates.
    std::vector<Engine::Ref<Engine::Rigidbody>> parts;
    std::vector<HitRecord> hits;

    void SetKinematicMode() override { mode = "kinematic"; }
    void SetActiveMode() override { mode = "active"; }
    void KillRagdoll() override { limp = true; }
    void ClearVelocities() override { ++clears; }
    // The component sits on the character itself, so the character's own transform serves as the
    // root.
    Engine::Transform* RootTarget() const override { return transform(); }
    // Compares by identity, so a body that belongs to another enemy is not accepted.
    bool HasHitReceiver(const Engine::Rigidbody* part) const override {
        for (const auto& p : parts)
            if (p.Get() == part) return true;
        return false;
    }
    // Hits are added whether or not the body is limp, so pushes on a dead enemy show up too. The
    // last argument is dropped.
    void Hit(Engine::Rigidbody* part, float unpin, const glm::vec3& force, const glm::vec3&) override {
        hits.push_back({part, unpin, force});
    }
};

/// What the enemies ask of the player, answered by a body of tagged colliders.
/// The tornado is theirs too, as it protects the player.
struct PlayerSide : IFlowPlayer, IEnemyTarget, ITornado {
    // Tests write this directly to move the player between states; SetPlayerDead changes it as
    // well.
    PlayerState state = PlayerState::Idle;
    bool isProtected = false, onBeam = false, tornado = false;
    /// The current gun's magazine size; none: no gun.
    std::optional<int> totalAmmo;
    // One entry for each call of SetPlayerDead, repeats included, so the size tells how often the
    // player was killed.
    std::vector<Engine::Rigidbody*> deaths;
    std::map<BodyEffectors, Engine::Ref<Engine::Transform>> parts;
    Engine::Ref<Engine::GameObject> body;
    Engine::Ref<Hat> hat;
    // The objects placed by the last Install, kept so that the next one can remove them.
    Engine::Ref<Engine::GameObject> flowStandIn, targetStandIn;

    PlayerSide() = default;
    PlayerSide(const PlayerSide&) = delete;
    // Withdraws the registered address before the object goes away, otherwise the tornado link
    // would point to a destroyed player.
    ~PlayerSide() override { Tornado::Remove(this); }

    /// Stands in the scene for the player (again after a reset of the world).
    void Install() {
        StandIns::Remove(flowStandIn);
        StandIns::Remove(targetStandIn);
        flowStandIn.Reset(StandIns::Place<IFlowPlayer>(*this));
        targetStandIn.Reset(StandIns::Place<IEnemyTarget>(*this));
        Tornado::Install(this);
    }

    // The level flow's questions: only the state is asked of the player here.
    PlayerState CurrentState() const override { return state; }
    // These commands do nothing and leave the state alone, so the flow cannot move the player out
    // of the state a test has chosen.
    void SetPlayerRunning() override {}
    void SetPlayerIdle() override {}
    void SetPlayerDance() override {}
    void SetPlayerOnCheckpoint() override {}
    void SetPlayerShooting() override {}
    void SetPlayerDodging(float) override {}
    void SetPlayerAnimationBeforeDodge() override {}
    void BulletTimeUp() override {}
    void OverrideAnimatorSpeedWhenShot(float) override {}
    // Feeds the boss's health, so it has to be set before a boss is built or before UpdateHealth
    // is called. An empty value stands for a player without a gun.
    std::optional<int> GunTotalAmmoCount() const override { return totalAmmo; }
    std::optional<int> GunLastAmmoCount() const override { return std::nullopt; }
    void ReloadGun() override {}

    // The enemies'.
    std::optional<glm::vec3> TargetPosition() const override {
        // Until Build has run there is no body, and the enemies are told that there is no target
        // instead of being given the origin.
        if (!body) return std::nullopt;
        return body->transform()->position();
    }
    bool IsPlayerProtected() const override { return isProtected; }
    bool OnBeam() const override { return onBeam; }
    // Keeps the struck part and also moves the player to Dead, so whatever asks for the state
    // afterwards sees the death.
    void SetPlayerDead(Engine::Rigidbody* part) override {
        deaths.push_back(part);
        state = PlayerState::Dead;
    }
    Hat* PlayerHat() const override { return hat.Get(); }
    // Subscribers are neither kept nor called. A state written by a test is seen only by code that
    // asks for it.
    void SubscribeState(std::function<void()>, const void*) override {}
    void UnsubscribeState(const void*) override {}

    bool IsTornadoOn() const override { return tornado; }

    /// A standing body at `at`: a head sphere and capsules for the spine, hands and feet.
    void Build(const glm::vec3& at) {
        Engine::GameObject* root = Engine::GameObject::Create("PlayerBody");
        root->transform()->SetPosition(at);
        body.Reset(root);
        // The same layer that MakeFlow puts in the manager's player mask. If the two differed,
        // checks made through that mask would miss this body.
        const int layer = Engine::LayerMask::NameToLayer("PlayerRagdoll");
        // Creates one tagged child with a kinematic body, so neither gravity nor hits move it. It
        // returns the object so that the caller can add a collider of the right shape.
        auto part = [&](BodyEffectors which, const std::string& name, glm::vec3 local) {
            Engine::GameObject* go = Engine::GameObject::Create(name, root->transform());
            go->SetTag("RagdollPlayer");
            go->SetLayer(layer);
            go->transform()->SetLocalPosition(local);
            go->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
            // A part given as None gets its object but no entry in the map.
            if (which != BodyEffectors::None) parts[which].Reset(go->transform());
            return go;
        };
        part(BodyEffectors::Head, "Head", {0, 1.62f, 0})->AddComponent<Engine::SphereCollider>()->SetRadius(0.11f);
        auto capsule = [](Engine::GameObject* go, float r, float h, int axis) {
            auto* c = go->AddComponent<Engine::CapsuleCollider>();
            c->SetRadius(r);
            c->SetHeight(h);
            c->SetDirection(axis);
        };
        capsule(part(BodyEffectors::Spine, "Spine", {0, 1.2f, 0}), 0.15f, 0.55f, 1);
        capsule(part(BodyEffectors::LeftHand, "LeftHand", {-0.4f, 1.0f, 0}), 0.05f, 0.2f, 1);
        capsule(part(BodyEffectors::RightHand, "RightHand", {0.4f, 1.0f, 0}), 0.05f, 0.2f, 1);
        capsule(part(BodyEffectors::LeftFoot, "LeftFoot", {-0.12f, 0.05f, 0}), 0.05f, 0.24f, 2);
        capsule(part(BodyEffectors::RightFoot, "RightFoot", {0.12f, 0.05f, 0}), 0.05f, 0.24f, 2);

        // The body controller the enemies aim through, with the parts as its bones (and no IK).
        BodyController* bc = root->AddComponent<BodyController>();
        // Read only after all the parts above exist; the index operator would otherwise insert and
        // hand over an empty reference.
        bc->Head = parts[BodyEffectors::Head];
        bc->Spine = parts[BodyEffectors::Spine];
        bc->RightHand = parts[BodyEffectors::RightHand];
        bc->LeftHand = parts[BodyEffectors::LeftHand];
        bc->RightFoot = parts[BodyEffectors::RightFoot];
        bc->LeftFoot = parts[BodyEffectors::LeftFoot];
    }
    /// The early ends of dodge mode the body controller has reported.
    static size_t DodgesCompleted() {
        size_t n = 0;
        // Counts over everything recorded so far, not since the previous call.
        for (const AnalyticsEvent& e : Quillon::Recorded()) n += e.name == "dodge_completed" ? 1 : 0;
        return n;
    }
};

// Tests fill this with designated initializers, so it must stay a plain aggregate, and the order
// of the fields matters: gun can be named before position, not after it.
struct EnemyOptions {
    GunType gun = GunType::Pistol;
    int muzzles = 1;
    bool boss = false;
    EnemyTypes type = EnemyTypes::gangster;
    // Ten units in front of a player who stands at the origin facing +Z.
    glm::vec3 position{0.0f, 0.0f, 10.0f};
};

/// The parts of an enemy built for a test.
struct BuiltEnemy {
    // None of these pointers owns anything. They hold only while the objects stay in the world, so
    // they are of no use after a reset or once the object is destroyed.
    EnemyRoot* root = nullptr;
    Enemy* enemy = nullptr;
    Shooter* shooter = nullptr;
    Gun* gun = nullptr;
    HealthBar* bar = nullptr;
    RecordingAnimator* animator = nullptr;
    RecordingRagdoll* ragdoll = nullptr;
    Engine::Collider* head = nullptr;
    Engine::Collider* spine = nullptr;
    Engine::Transform* fill = nullptr;
};

class EnemyTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // A fixed seed gives each test the same random sequence on every run.
        Engine::GameRandom().Seed(7);
        player_.Install();
    }

    /// The game flow with one checkpoint whose trigger holds the given roots.
    void MakeFlow() {
        gm_ = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm_->PlayerRagdollLayer = Engine::LayerMask::GetMask({"PlayerRagdoll"});
        Engine::GameObject* group = Engine::GameObject::Create("01_Checkpoint");
        trigger_ = Engine::GameObject::Create("TriggerShooter", group->transform())->AddComponent<TriggerShooter>();
        checkpoint_ = Engine::GameObject::Create("Checkpoint", group->transform())->AddComponent<Checkpoint>();
        // The trigger is linked before the frame below starts the flow at this checkpoint.
        checkpoint_->ShooterTrigger.Reset(trigger_);
        LevelTesting::StandInLevel({checkpoint_});
        // Copies the profile's level into the level manager. An earlier SetLevel call may have run
        // when no manager existed and so have reached the profile alone.
        SetLevel(Tolvar::Utils::UserPrefs::GetLevelNo());
        Frames(1);   // the flow starts at the level's first checkpoint
        EXPECT_EQ(gm_->CurrentCheckpoint.Get(), checkpoint_);
    }
    /// The level number of this run.
    static void SetLevel(int levelNo) {
        Tolvar::Utils::UserPrefs::SetLevelNo(levelNo, false);
        // The level is kept in two places, and both must agree when an enemy works out its health.
        // Without a manager only the profile is written.
        if (LevelManager* lm = LevelManager::Instance()) lm->CurrentLevelNo = levelNo;
    }

    BuiltEnemy MakeEnemy(const EnemyOptions& o = {}) {
        BuiltEnemy b;
        const int ragdollLayer = Engine::LayerMask::NameToLayer("EnemyRagdoll");
        Engine::GameObject* root = Engine::GameObject::Create("Enemy");
        // The root stays inactive while it is put together and is switched on last, so the
        // components start with their settings, bones, gun and bar already in place.
        root->SetActive(false);
        root->transform()->SetPosition(o.position);
        root->transform()->SetRotation(Engine::EulerDegrees({0, 180, 0}));   // facing the player
        b.root = root->AddComponent<EnemyRoot>();
        b.root->IsBOSS = o.boss;
        b.root->EnemyGunType = o.gun;
        b.root->CurrentEnemyType = o.type;
        b.root->layers = Engine::LayerMask::GetMask({"EnemyRagdoll"});

        Engine::GameObject* group = Engine::GameObject::Create("Group", root->transform());
        Engine::GameObject* character = Engine::GameObject::Create("Character", group->transform());
        character->SetLayer(Engine::LayerMask::NameToLayer("Enemy"));
        b.root->EnemyRootTransforms.emplace_back(character->transform());
        b.enemy = character->AddComponent<Enemy>();
        auto* capsule = character->AddComponent<Engine::CapsuleCollider>();
        // The capsule runs from the ground to 1.8 and encloses both bones: the head spans 1.51 to
        // 1.73 and the spine box 0.95 to 1.45. A ray at a bone therefore meets the capsule first,
        // which is why the bones have a layer of their own.
        capsule->SetCenter({0, 0.9f, 0});
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        b.animator = character->AddComponent<RecordingAnimator>();
        b.ragdoll = character->AddComponent<RecordingRagdoll>();
        // The single look carries the name of the enumerator, so the choice by type finds it on
        // activation.
        Engine::GameObject::Create(std::string(Tolvar::Core::EnumName(o.type)), character->transform());

        Engine::GameObject* armature = Engine::GameObject::Create("Armature", character->transform());
        // Each bone gets the ragdoll tag and layer and a kinematic body, and is listed with the
        // recorder. A bone left off that list would not be reported as able to receive a hit.
        auto bone = [&](const std::string& name, glm::vec3 local) {
            Engine::GameObject* go = Engine::GameObject::Create(name, armature->transform());
            go->SetTag("RagdollEnemy");
            go->SetLayer(ragdollLayer);
            go->transform()->SetLocalPosition(local);
            auto* body = go->AddComponent<Engine::Rigidbody>();
            body->SetIsKinematic(true);
            b.ragdoll->parts.emplace_back(body);
            return go;
        };
        auto* head = bone("Head", {0, 1.62f, 0})->AddComponent<Engine::SphereCollider>();
        head->SetRadius(0.11f);
        b.head = head;
        auto* spine = bone("Spine", {0, 1.2f, 0})->AddComponent<Engine::BoxCollider>();
        spine->SetSize({0.35f, 0.5f, 0.22f});
        b.spine = spine;

        Engine::GameObject* holder = Engine::GameObject::Create("Shooter", character->transform());
        holder->transform()->SetLocalPosition({0.25f, 1.4f, 0.3f});
        b.shooter = holder->AddComponent<Shooter>();
        b.shooter->Bullet = Engine::TemplateRef("Projectiles/EnemyBullet");
        b.shooter->ArrowTemplate = Engine::TemplateRef("Projectiles/EnemyArrow");
        b.shooter->Knife = Engine::TemplateRef("Projectiles/Knife");
        b.shooter->Rock = Engine::TemplateRef("Projectiles/Rock");
        b.shooter->NinjaStar = Engine::TemplateRef("Projectiles/NinjaStar");
        b.shooter->ArrowParent.Reset(holder->transform());
        b.shooter->ThrowableParent.Reset(holder->transform());
        // The same pistol object is built whatever gun type was asked for. The type reaches the
        // enemy only through the root's setting.
        Engine::GameObject* pistol = Engine::GameObject::Create("Pistol", holder->transform());
        b.shooter->Pistol.Reset(pistol);
        b.gun = pistol->AddComponent<Gun>();
        pistol->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        // Muzzles stand 0.1 apart sideways, so three of them sit at x = 0, 0.1 and 0.2. With a
        // count of zero the gun has none.
        for (int i = 0; i < o.muzzles; ++i) {
            Engine::GameObject* m = Engine::GameObject::Create("Muzzle" + std::to_string(i), pistol->transform());
            m->transform()->SetLocalPosition({0.1f * static_cast<float>(i), 0.0f, 0.2f});
            b.gun->EffectTransform.emplace_back(m->transform());
        }

        Engine::GameObject* barObject = Engine::GameObject::Create("HealthBar", root->transform());
        b.bar = barObject->AddComponent<HealthBar>();
        // The bar shows health by moving this transform along x, so tests read its local position.
        b.fill = Engine::GameObject::Create("Fill", barObject->transform())->transform();
        b.bar->healthBarTransform.Reset(b.fill);

        // Without a flow the enemy belongs to no trigger, which is enough for tests of health
        // alone. With one, it is registered before activation.
        if (trigger_) trigger_->EnemiesAtThisPoint.emplace_back(b.root);
        root->SetActive(true);
        return b;
    }

    /// The projectiles of the current shooting scene.
    std::vector<Bullet*> SceneBullets() const {
        // Entries whose projectile no longer exists are skipped, so the size counts live ones.
        // Without a flow the result is empty.
        std::vector<Bullet*> out;
        if (trigger_)
            for (const auto& ref : trigger_->AllBullets)
                if (Bullet* b = ref.Get()) out.push_back(b);
        return out;
    }
    /// A ray from the player's eye height to a point.
    static Engine::Ray RayTo(const glm::vec3& point) {
        // The start is fixed and does not follow the player's body. For a head at (0, 1.62, 10)
        // the direction passed on is (0, 0.12, 10), which is not normalised here.
        const glm::vec3 from(0, 1.5f, 0);
        return Engine::Ray(from, point - from);
    }

    PlayerSide player_;
    // These three are null until MakeFlow sets them. After a reset of the world it has to run
    // again before MakeEnemy, which uses the trigger.
    GameManager* gm_ = nullptr;
    Checkpoint* checkpoint_ = nullptr;
    TriggerShooter* trigger_ = nullptr;
};

} // namespace EnemyTesting
