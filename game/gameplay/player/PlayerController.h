#pragma once
// The player's character: its state (CurrPlayerState, published to a dozen
// subscribers), the run towards the current checkpoint, the animations and
// cameras of each state, the chosen skin and gun, death and the revival with
// body armour. Nobody else writes the state: they call the SetPlayer...
// operations, whose guards decide (with no enemy of the checkpoint alive, a
// dodge, bullet camera, shooting or fight turns into running on, so the player
// never waits at an empty checkpoint).
//
//   Running --shooting trigger--> Idle --bullet near--> Dodging --time up / all clear--> BulletCamera
//     --bullets gone--> Shooting --last enemy dead--> Running --checkpoint--> Idle --> Running ...
//   any --bullet hit / both feet off a beam--> Dead --revival--> Idle
//
// The character has two animators: the body (_animator: run, idle, start moves,
// aims, the finish dance; layer 1 the shooting pose, layer 2 the hat show-off)
// and the weapon rig (RigController: draws and holsters the gun). Its active
// ragdoll (_puppet) takes over on death, the motion controller moves it while
// running, and the full-body IK of dodge mode belongs to the body controller.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/behaviour/Singleton.h"
#include "core/state/ObservedValue.h"
#include "core/util/EnumNames.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "game/GameStates.h"
#include "game/GameTypes.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/level/FlowPlayer.h"

class Checkpoint;
class Gun;
class PlayerShooter;

// Every gun with models: the holstered model <Name>Fake (carried while running)
// and the hand model <Name>Real (aiming and shooting). Pistol is the
// DesertEagle's pair and DMG the DeathMachineGun's; the M4A1Silenced has none.
#define EVADE_PLAYER_GUN_MODELS(X)                                                                             \
    X(M4A1) X(AK47) X(Pistol) X(Arrow) X(Uzi) X(DoubleUzi) X(Revolver) X(DoubleDeagle) X(Shotgun) X(Famas)      \
    X(Negev) X(ElectricGun) X(DMG) X(Revolver2) X(Revolver3) X(SciFiRevolver) X(Akrep) X(SMG) X(AR01) X(MP7)    \
    X(Galil) X(UMP) X(Scar) X(MP9) X(AUG) X(Glock) X(Tec9) X(XM1014) X(Thompson)

class PlayerController : public Tolvar::Core::Singleton<PlayerController>, public IFlowPlayer, public IEnemyTarget {
public:
    /// The names given to the animators (body triggers, rig states and bool).
    enum class Anim : int {
        Run = 0,
        Idle = 1,
        unequip = 2,
        unequipped = 3,
        equip_ = 4,
        Finish = 5,
        Holster = 6,
        BreakDance_ = 7,
        Tornado = 8,
        Walk_Beam = 9,
    };
    TOLVAR_ENUM_NAMES_IN_CLASS(Anim, Run, Idle, unequip, unequipped, equip_, Finish, Holster, BreakDance_, Tornado,
                               Walk_Beam)

    // --- Scene values and state, in the order the design lists them ---------------------
    /// Body armour shown after a revival.
    Engine::Ref<Engine::GameObject> KevlarMan;
    Engine::Ref<Engine::GameObject> KevlarWoman;
    /// The death machine gun's aim animation has been started once.
    bool isDeathMachineGunUsedFirstTime = false;

    // Body-animator triggers for aiming, by gun family, and the shooting pose's bool.
    std::string ANIM_AIM_MACHINEGUN = "Aim_MachineGun";
    std::string ANIM_AIM_DMG = "Aim_DMG";
    std::string ANIM_AIM_FAMAS = "Aim_Famas";
    std::string ANIM_AIM_ELECTRICGUN = "Aim_ElectricGun";
    std::string ANIM_AIM_NEGEV = "Aim_Negev";
    std::string ANIM_AIM_PISTOL = "Aim_Pistol";
    std::string ANIM_AIM_ARROW = "Aim_Arrow";
    std::string ANIM_AIM_UZI = "Aim_Uzi";
    std::string ANIM_AIM_DOUBLEUZI = "Aim_DoubleUzi";
    std::string ANIM_AIM_REVOLVER = "Aim_Revolver";
    std::string ANIM_AIM_DOUBLEDEAGLE = "Aim_DoubleDeagle";
    std::string ANIM_AIM_SHOTGUN = "Aim_Shotgun";
    std::string ANIM_SHOOT = "Shoot";

    /// The character's own skin type; it only picks the armour (a skin selection does not change it).
    ::PlayerType PlayerType = ::PlayerType::fbi_mavi;
    /// One skin object per character, each named after a PlayerType.
    std::vector<Engine::Ref<Engine::GameObject>> PlayerTypes;
    /// The gun in use (chosen from the profile at creation).
    PlayerGunType CurrentGunType = PlayerGunType::DesertEagle;

#define EVADE_PLAYER_GUN_MODEL_FIELDS(Name) Engine::Ref<Engine::GameObject> Name##Fake, Name##Real;
    EVADE_PLAYER_GUN_MODELS(EVADE_PLAYER_GUN_MODEL_FIELDS)
#undef EVADE_PLAYER_GUN_MODEL_FIELDS

    /// The pair of the current gun.
    Engine::Ref<Engine::GameObject> currentGunFake;
    Engine::Ref<Engine::GameObject> currentGunReal;
    /// The weapon-rig animator.
    Engine::Ref<Engine::Animator> RigController;
    /// Running speed, units per second.
    float PlayerSpeed = 3.0f;

    Tolvar::Core::ObservedValue<PlayerState> CurrPlayerState{PlayerState::Idle};

    // Found at creation on the character's own objects.
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Transform> _transform;
    Engine::Ref<Engine::CharacterController> _characterController;
    Engine::Ref<Engine::Animator> _animator;
    /// The active ragdoll under the player's parent object.
    Engine::Ref<Engine::Ragdoll> _puppet;
    /// The shooter on the character (or below it).
    Engine::Ref<PlayerShooter> _playerShooter;

    /// Set by the revival; stays set for the rest of the run.
    bool isPlayerProtected = false;
    /// Shown while god mode is on.
    std::vector<Engine::Ref<Engine::GameObject>> GodModeEffect;
    /// Root of the skeleton (the tornado spins it).
    Engine::Ref<Engine::Transform> Tr_Armature;
    bool onBeam = false;
    bool _leftFootFree = false;
    bool _rightFootFree = false;
    /// Copy of the last state, for the log.
    PlayerState currentState = PlayerState::Idle;

    // --- Properties ----------------------------------------------------------------------
    Engine::Transform* Transform() const { return _transform.Get(); }
    Engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
    PlayerShooter* Shooter() const { return _playerShooter.Get(); }
    /// The shooter's current gun; null without one.
    Gun* CurrentGun() const;
    glm::vec3 Position() const;
    /// The checkpoint the game flow sends the player to; null without one.
    Checkpoint* _checkpointToGo() const;
    bool OnBeam() const override { return onBeam; }
    void SetOnBeam(bool value);
    bool LeftFootFree() const { return _leftFootFree; }
    bool RightFootFree() const { return _rightFootFree; }
    void SetLeftFootFree(bool value);
    void SetRightFootFree(bool value);

    // --- States ------------------------------------------------------------------------------
    void SetPlayerIdle() override;
    /// Ignored once the game has succeeded or failed.
    void SetPlayerRunning() override;
    /// The player reached a checkpoint (the flow has already moved on to the next one).
    void SetPlayerOnCheckpoint() override;
    /// The checkpoint's start move before dodging.
    void SetPlayerAnimationBeforeDodge() override;
    /// A bullet came within dodging distance (0: the game flow's dodging distance).
    void SetPlayerDodging(float bulletDistance = 0.0f) override;
    /// The dodge time ran out or dodging ended early.
    void SetPlayerBulletCam();
    /// Every bullet of the shooting scene is gone.
    void BulletTimeUp() override;
    void SetPlayerShooting() override;
    /// Shooting is skipped in a Matrix run: the player runs on.
    void SetPlayerMatrixMode();
    /// The level is won.
    void SetPlayerDance() override;
    void SetPlayerBreakDance();
    void SetPlayerTornado();
    void SetPlayerFighting();
    /// Fell off the beam. Dies once: a second call while dead does nothing.
    void SetPlayerDead();
    /// An enemy bullet hit the body part with this rigid body; dies once.
    void SetPlayerDead(Engine::Rigidbody* collisionRigid) override;
    /// The revival after a rewarded advertisement on the failure screen.
    void SetProtection();

    // --- Appearance ---------------------------------------------------------------------------
    /// Shows the profile's selected skin (also when the player picks another one).
    void SetPlayerType();
    /// The loaned death machine gun, else the profile's selected weapon.
    void SetGunType();
    /// Shows the current gun's models and hands the gun to the shooter.
    void AssignGun();
    void SetHat();
    void EquipCurrentGun();
    void ToggleRealMachineGun(bool isOn);
    void Animation_ShowOffNewHat(bool showOff = true);
    void ToggleShootingAnimation(bool isOn);

    // --- Other --------------------------------------------------------------------------------
    /// Any enemy of the current checkpoint's shooter trigger alive.
    bool AreEnemiesStillAlive() const;
    /// The shooting animation's event: one shot, only in state Shooting.
    void ShootGun();
    /// Never switches root motion off while on a beam.
    void ToggleRootMotion(bool isOn);
    void ToggleOnBeam(bool isOnBeam);
    /// On a beam with both feet off it, an unprotected player falls.
    void CheckFeet();
    void SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode updateMode, bool resetSpeed = true,
                                  bool keepSpeedWithTimeScale = false);
    void OverrideAnimatorSpeedWhenShot(float speed) override;
    /// Listener of the game flow's slow-motion event: the ragdoll stops dead.
    void BreakAllVelocities(bool isOn);
    bool IsPlayerProtected() const override { return isPlayerProtected; }

    // --- What the level flow and the enemies ask (FlowPlayer.h, EnemyPlayer.h) ----------------
    PlayerState CurrentState() const override { return CurrPlayerState.Value(); }
    std::optional<glm::vec3> TargetPosition() const override { return Position(); }
    std::optional<int> GunTotalAmmoCount() const override;
    std::optional<int> GunLastAmmoCount() const override;
    void ReloadGun() override;
    /// The Hat on the character; null without one.
    Hat* PlayerHat() const override;
    void SubscribeState(std::function<void()> callback, const void* owner) override;
    void UnsubscribeState(const void* owner) override;

    /// The hand and holstered models of a gun type (both empty for the M4A1Silenced).
    std::pair<Engine::GameObject*, Engine::GameObject*> GunModels(PlayerGunType type) const;
    /// The body-animator aim trigger of a gun type; empty when it has none (the
    /// M4A1Silenced) or when the aim waits (the death machine gun).
    std::string AimTriggerFor(PlayerGunType type) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    /// Shared by the dodge, bullet camera, bullet time, shooting and fight: with no
    /// enemy of the checkpoint alive, every scheduled call stops and the player runs
    /// on. True when the operation may go ahead.
    bool GuardEnemiesAlive(bool logIt = false);
    void PlayerStateChanged();
    void SetState(PlayerState state) { CurrPlayerState.SetValue(state); }
    bool IsMatrixRun() const;
    bool IsGame(GameState state) const;
    int LevelNo() const;
    float AnimationSpeedWhileDodging() const;
    /// The rotation that faces `target` about the vertical axis; none when it stands on the player.
    std::optional<glm::quat> FacingRotation(const glm::vec3& target) const;
    void FaceAtOnce(const glm::vec3& target);
    /// Turns to a rotation over `seconds` of game time; a new turn replaces a running one.
    void TurnTo(const glm::quat& rotation, float seconds, std::function<void()> done = {});
    Engine::Routine TurnRoutine(glm::quat from, glm::quat to, float seconds, std::function<void()> done);
    void ShowHandModel(bool show);
    void SetBodyTrigger(Anim name);
    void ResetBodyTrigger(Anim name);
    void SetBodyTrigger(const std::string& name);
    void PlayRig(const std::string& state);
    void SetRigHolster(bool holster);
    void EnableRig(bool enabled);
    void SetBodySpeed(float speed);
    void SetBodyRootMotion(bool on);
    void CreateShootingSceneAgain();
    /// Dead: what both ways of dying share.
    void Die();
    /// While the game runs: a character that has dropped well below the height it last
    /// stood at has gone off the track and dies as off a beam, once. True when it died now.
    bool CheckFall();
    std::string GunName() const;

    Engine::RoutineHandle turn_;
    Engine::TimerHandle shootingStateCall_;
    bool slowMoSubscribed_ = false;
    /// The height of the last step that ended on the ground (the placement before the first).
    float groundHeight_ = 0.0f;
    glm::vec3 groundPosition_{0.0f};
    bool hasGroundHeight_ = false;
};
