/*
 * Moves the player through a level as a state machine. Awake picks the skin, weapon and hat, Start
 * leaves the character idle, and from then on the state methods change CurrPlayerState together
 * with the matching body triggers, weapon rig, hand model and camera. FixedUpdate walks the
 * character towards the current checkpoint while the state is Running and watches for falls in the
 * other living states too. The combat states first pass GuardEnemiesAlive, which sends the player
 * running again once the checkpoint has no living enemy. Death goes through Die, and SetProtection
 * undoes it for a revival.
 */
#include "game/gameplay/player/PlayerController.h"

#include <algorithm>
#include <cctype>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "core/util/ReflectionHelpers.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/ControlPointMaster.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::Enumeration;
using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;
using Anim = PlayerController::Anim;

// Expands to two registrations per gun: Uzi becomes "UziFake" and "UziReal". Each expansion ends
// in its own comma, so the list below is used without one after it.
#define EVADE_PLAYER_GUN_MODEL_REGISTRATION(Name) \
    field(&PlayerController::Name##Fake, #Name "Fake"), field(&PlayerController::Name##Real, #Name "Real"),

EVADE_REGISTER_COMPONENT(PlayerController, "PlayerController",
    field(&PlayerController::KevlarMan, "KevlarMan"),
    field(&PlayerController::KevlarWoman, "KevlarWoman"),
    field(&PlayerController::ANIM_AIM_MACHINEGUN, "ANIM_AIM_MACHINEGUN"),
    field(&PlayerController::ANIM_AIM_DMG, "ANIM_AIM_DMG"),
    field(&PlayerController::ANIM_AIM_FAMAS, "ANIM_AIM_FAMAS"),
    field(&PlayerController::ANIM_AIM_ELECTRICGUN, "ANIM_AIM_ELECTRICGUN"),
    field(&PlayerController::ANIM_AIM_NEGEV, "ANIM_AIM_NEGEV"),
    field(&PlayerController::ANIM_AIM_PISTOL, "ANIM_AIM_PISTOL"),
    field(&PlayerController::ANIM_AIM_ARROW, "ANIM_AIM_ARROW"),
    field(&PlayerController::ANIM_AIM_UZI, "ANIM_AIM_UZI"),
    field(&PlayerController::ANIM_AIM_DOUBLEUZI, "ANIM_AIM_DOUBLEUZI"),
    field(&PlayerController::ANIM_AIM_REVOLVER, "ANIM_AIM_REVOLVER"),
    field(&PlayerController::ANIM_AIM_DOUBLEDEAGLE, "ANIM_AIM_DOUBLEDEAGLE"),
    field(&PlayerController::ANIM_AIM_SHOTGUN, "ANIM_AIM_SHOTGUN"),
    field(&PlayerController::ANIM_SHOOT, "ANIM_SHOOT"),
    field(&PlayerController::PlayerType, "PlayerType", Tolvar::Core::EnumTable<::PlayerType>()),
    field(&PlayerController::PlayerTypes, "PlayerTypes"),
    field(&PlayerController::CurrentGunType, "CurrentGunType", Tolvar::Core::EnumTable<PlayerGunType>()),
    EVADE_PLAYER_GUN_MODELS(EVADE_PLAYER_GUN_MODEL_REGISTRATION)
    field(&PlayerController::currentGunFake, "currentGunFake"),
    field(&PlayerController::currentGunReal, "currentGunReal"),
    field(&PlayerController::RigController, "RigController"),
    field(&PlayerController::PlayerSpeed, "PlayerSpeed"),
    field(&PlayerController::GodModeEffect, "GodModeEffect"),
    field(&PlayerController::Tr_Armature, "Tr_Armature"))

#undef EVADE_PLAYER_GUN_MODEL_REGISTRATION

namespace {

// The skin shown when the selected one has no object: the third of the list.
constexpr size_t kFallbackSkinIndex = 2;
// Turns of the character, seconds of game time.
constexpr float kCheckpointTurnSeconds = 0.55f;
constexpr float kDodgeTurnSeconds = 0.5f;
// The shooting state begins once the aim has had this long to come up.
constexpr float kShootingStateDelay = 0.25f;
// The death machine gun winds up before its aim animation starts.
constexpr float kDeathMachineGunAimDelay = 2.5f;
// Passed to ToggleSlowMotion while the bullet camera is shown.
constexpr float kBulletCameraTimeScale = 0.2f;
constexpr float kDodgeAlwaysRepeatDelay = 1.0f;
// Seconds between the fall of a player who was not shot and the ragdoll's Kill with the end of the
// game.
constexpr float kBeamDeathDelay = 0.1f;
// How far the character may drop below where it last stood on the track before the
// fall counts as a death. A step down or a landing is well under this; a body that
// went off an edge passes it within a second and would otherwise fall for ever.
constexpr float kFallDeathDepth = 3.0f;
// Pause between a revival and the moment the enemies' shooting scene is created again.
constexpr float kRevivalSceneDelay = 0.4f;
// A bullet throws the body backwards: unpin and force of the hit on the struck part.
constexpr float kBulletHitUnpin = 5.0f;
// Negative because it multiplies the character's forward direction.
constexpr float kBulletHitForce = -8000.0f;
// Body-animator layers: the shooting pose and the hat show-off.
constexpr int kShootingLayer = 1;
constexpr int kHatShowOffLayer = 2;
// The level's animation speed in dodge mode when there is no level.
constexpr float kAnimationSpeedWhileDodging = 0.1f;

// Can be null, so callers check it before use.
BodyController* Body() { return BodyController::Instance(); }

void ToggleControlPoints(bool isActive) {
    if (BodyController* body = Body())
        if (ControlPointMaster* master = body->ControlPointMaster.Get()) master->ToggleControl(isActive);
}

// The enumerator's spelling is the animator's trigger or state name, so renaming one breaks the
// link to the animation. Names ending in an underscore are prefixes: equip_ plus "dmg" gives
// "equip_dmg".
std::string AnimName(Anim a) { return std::string(Tolvar::Core::EnumName(a)); }

std::string StateName(PlayerState s) { return std::string(Tolvar::Core::EnumName(s)); }

// Picks the armour in SetProtection. A skin not listed here gets KevlarWoman, so a new skin that
// needs KevlarMan has to be added.
bool IsManArmour(PlayerType type) {
    switch (type) {
    case PlayerType::fbi_mavi:
    case PlayerType::spiderman:
    case PlayerType::johnwick:
    case PlayerType::joker:
    case PlayerType::batman:
    case PlayerType::harry_potter:
    case PlayerType::neo:
    case PlayerType::trump:
    case PlayerType::hitman:
        return true;
    default:
        return false;
    }
}

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for letters outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The aim triggers can also be read by name ("ANIM_AIM_" + the gun's name in
// capitals), from the controller of the loaded scene.
const bool kAimNamesRegistered = [] {
    using Tolvar::Utils::StaticProperties;
    struct Aim {
        const char* name;
        // A pointer to the member rather than a copied value, so a lookup reads what the
        // controller holds at that moment.
        std::string PlayerController::*member;
        const char* initial;   // without a controller in the scene
    };
    // Each name has to match its member's spelling, since the lookup in SetPlayerShooting builds
    // the name from text.
    const Aim aims[] = {
        {"ANIM_AIM_MACHINEGUN", &PlayerController::ANIM_AIM_MACHINEGUN, "Aim_MachineGun"},
        {"ANIM_AIM_DMG", &PlayerController::ANIM_AIM_DMG, "Aim_DMG"},
        {"ANIM_AIM_FAMAS", &PlayerController::ANIM_AIM_FAMAS, "Aim_Famas"},
        {"ANIM_AIM_ELECTRICGUN", &PlayerController::ANIM_AIM_ELECTRICGUN, "Aim_ElectricGun"},
        {"ANIM_AIM_NEGEV", &PlayerController::ANIM_AIM_NEGEV, "Aim_Negev"},
        {"ANIM_AIM_PISTOL", &PlayerController::ANIM_AIM_PISTOL, "Aim_Pistol"},
        {"ANIM_AIM_ARROW", &PlayerController::ANIM_AIM_ARROW, "Aim_Arrow"},
        {"ANIM_AIM_UZI", &PlayerController::ANIM_AIM_UZI, "Aim_Uzi"},
        {"ANIM_AIM_DOUBLEUZI", &PlayerController::ANIM_AIM_DOUBLEUZI, "Aim_DoubleUzi"},
        {"ANIM_AIM_REVOLVER", &PlayerController::ANIM_AIM_REVOLVER, "Aim_Revolver"},
        {"ANIM_AIM_DOUBLEDEAGLE", &PlayerController::ANIM_AIM_DOUBLEDEAGLE, "Aim_DoubleDeagle"},
        {"ANIM_AIM_SHOTGUN", &PlayerController::ANIM_AIM_SHOTGUN, "Aim_Shotgun"},
    };
    // The getters capture the member pointer and the initial text by value: the table is local to
    // this lambda, while the getters are called long after it has returned.
    for (const Aim& aim : aims)
        StaticProperties::Register<PlayerController>(
            aim.name, StaticProperties::Getter([member = aim.member, initial = std::string(aim.initial)] {
                // The controller is looked up at each call, so a newly loaded scene is picked up
                // without registering again.
                const PlayerController* player = PlayerController::Instance();
                return std::any(player ? player->*member : initial);
            }));
    // The value itself carries no meaning; it gives the constant something to be initialized with,
    // which makes the registration run at program start.
    return true;
}();

} // namespace

// --- Properties ----------------------------------------------------------------------------------

glm::vec3 PlayerController::Position() const { return transform()->position(); }

// The shooter owns the choice of gun. Null without a shooter or before it has a gun, which callers
// must allow for.
Gun* PlayerController::CurrentGun() const {
    const PlayerShooter* shooter = Shooter();
    return shooter ? shooter->CurrentGun.Get() : nullptr;
}

// The checkpoint the player walks to and fights at; null without a game manager or a current
// checkpoint.
Checkpoint* PlayerController::_checkpointToGo() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->CurrentCheckpoint.Get() : nullptr;
}

void PlayerController::SetOnBeam(bool value) {
    onBeam = value;
    // Stepping off a beam sends the Run trigger as well, so calling this with false restarts the
    // run animation.
    ToggleOnBeam(value);
}

// The flag is stored before the check, because CheckFeet needs both feet's current values. Putting
// a foot back down cannot cause a death, so it is not checked.
void PlayerController::SetLeftFootFree(bool value) {
    _leftFootFree = value;
    if (value) CheckFeet();
}

void PlayerController::SetRightFootFree(bool value) {
    _rightFootFree = value;
    if (value) CheckFeet();
}

// --- Lifetime ---------------------------------------------------------------------------------------

void PlayerController::Awake() {
    // The component lookups come first: AssignGun further down hands the chosen weapon to the
    // shooter found here.
    CheckAndAssignObject(_rigidbody);
    _transform.Reset(transform());
    CheckAndAssignObject(_characterController);
    CheckAndAssignObject(_animator);
    if (!_puppet) {
        // The search starts at the parent, so a ragdoll that sits beside the character is found as
        // well as one below it.
        Engine::GameObject* parent = gameObject()->ParentObject();
        _puppet.Reset((parent ? parent : gameObject())->GetComponentInChildren<Engine::Ragdoll>(true));
    }
    CheckAndAssignObject(_playerShooter, true);

    SetPlayerType();
    // Must precede AssignGun, which shows and hides models according to CurrentGunType.
    SetGunType();
    AssignGun();
    SetHat();
}

void PlayerController::OnEnable() {
    // The owner passed here is the key that OnDisable uses to remove the handler again.
    CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
}

void PlayerController::OnDisable() { CurrPlayerState.OnValueChange.Unsubscribe(this); }

void PlayerController::Start() {
    const GameManager* gm = _gameManager();
    const Level* level = gm ? gm->CurrentLevel() : nullptr;
    const std::vector<Checkpoint*> checkpoints = level ? level->CheckpointList() : std::vector<Checkpoint*>{};
    // The level's first checkpoint is preferred; the current one is the fallback when the level or
    // its list is missing.
    if (!checkpoints.empty()) FaceAtOnce(checkpoints.front()->transform()->position());
    else if (Checkpoint* cp = _checkpointToGo()) FaceAtOnce(cp->transform()->position());

    SetPlayerIdle();
    // Replaces the unequip state that SetPlayerIdle has just played, so the run opens with the
    // hands already empty.
    PlayRig(AnimName(Anim::unequipped));
    // Has to follow SetPlayerIdle, which hides the hand model that this shows again. It applies to
    // the new store from level 2 on, outside matrix runs.
    if (gm && gm->NewStore && !IsMatrixRun() && LevelNo() > 1) EquipCurrentGun();

    for (const auto& ref : GodModeEffect)
        if (Engine::GameObject* effect = ref.Get()) effect->SetActive(Globals::IsGodModeOn);

    // The flag keeps a second Start from subscribing twice, and the Ref in the handler covers a
    // toggle that arrives after the controller is gone.
    if (GameManager* flow = _gameManager(); flow && !slowMoSubscribed_) {
        slowMoSubscribed_ = true;
        flow->Event_SlowMoToggled.Subscribe(
            [self = Engine::Ref<PlayerController>(this)](bool isOn) {
                if (PlayerController* p = self.Get()) p->BreakAllVelocities(isOn);
            },
            this);
    }
}

void PlayerController::FixedUpdate() {
    const GameManager* gm = _gameManager();
    if (!gm || gm->GetGameState() != GameState::GameRunning) return;   // also not while restarting
    // Checked before the Running test, so a character that slips off the track while idle, dodging
    // or shooting dies too.
    if (CheckFall()) return;
    if (CurrPlayerState.Value() != PlayerState::Running) return;
    // During an activated boss fight the player stays in Running but does not walk.
    if (BossManager::IsBossFightOn())
        if (const BossManager* boss = BossManager::Instance(); boss && boss->IsBossActivated) return;

    // Turned at every step because the move below follows the character's forward direction.
    if (Checkpoint* cp = _checkpointToGo()) FaceAtOnce(cp->transform()->position());
    // On a beam the walk's root motion carries the character instead.
    if (!onBeam)
        if (Engine::CharacterController* cc = _characterController.Get())
            if (cc->SimpleMove(transform()->forward() * PlayerSpeed)) {
                // Only a move that just ended on something counts as standing there.
                groundPosition_ = transform()->position();
                // Together with groundPosition_ this is the reference for CheckFall and the place
                // SetProtection returns the player to. It is not renewed on a beam, so there both
                // keep their values from before it.
                groundHeight_ = groundPosition_.y;
                hasGroundHeight_ = true;
            }
}

// Returns true when this call has killed the player, which tells FixedUpdate to stop for this
// step. A dead player is not checked again.
bool PlayerController::CheckFall() {
    if (CurrPlayerState.Value() == PlayerState::Dead) return false;
    const float height = transform()->position().y;
    // Until the first grounded step the level's placement on the track is the reference.
    if (!hasGroundHeight_) {
        // The first check thus measures zero drop and cannot kill.
        groundPosition_ = transform()->position();
        groundHeight_ = height;
        hasGroundHeight_ = true;
    }
    // Last standing at height 2 puts the limit at -1: a height of -0.9 is still a landing, -1.1 is
    // a death.
    if (height >= groundHeight_ - kFallDeathDepth) return false;
    Log::Warning(this, "Fell off the track");
    SetPlayerDead();
    return true;
}

bool PlayerController::OnMessage(const std::string& name, const std::any&) {
    // The shooting clips fire this event once per shot.
    if (name != "ShootGun") return false;
    // The event is reported as handled even when ShootGun drops it because the state is not
    // Shooting.
    ShootGun();
    return true;
}

void PlayerController::PlayerStateChanged() {
    // Copies the observed value into a plain field on every change.
    currentState = CurrPlayerState.Value();
    Log::InfoBold(this, "Player State :" + StateName(currentState));
}

// --- Helpers --------------------------------------------------------------------------------------

bool PlayerController::IsMatrixRun() const {
    const GameManager* gm = _gameManager();
    return gm && gm->IsMatrixModeOn;
}

// Without a game manager no state matches, so callers that require GameRunning stop there.
bool PlayerController::IsGame(GameState state) const {
    const GameManager* gm = _gameManager();
    return gm && gm->GetGameState() == state;
}

int PlayerController::LevelNo() const { return LevelManager::LevelNoOfThisRun(); }

float PlayerController::AnimationSpeedWhileDodging() const {
    const GameManager* gm = _gameManager();
    const Level* level = gm ? gm->CurrentLevel() : nullptr;
    // The level's own value wins; without a level the body plays at 0.1 of its normal speed.
    return level ? level->PlayerAnimationSpeedWhileDodging : kAnimationSpeedWhileDodging;
}

// Gives the upright rotation towards the target, or nothing when there is no direction to face.
std::optional<glm::quat> PlayerController::FacingRotation(const glm::vec3& target) const {
    glm::vec3 direction = target - transform()->position();
    // The height difference is dropped, so the character turns on the spot without tilting towards
    // a higher or lower target.
    direction.y = 0.0f;
    // A target straight above, below or within a ten-thousandth of a unit sideways leaves nothing
    // to normalize.
    if (glm::dot(direction, direction) < 1e-8f) return std::nullopt;
    return Engine::LookRotation(glm::normalize(direction));
}

// Keeps the present rotation when FacingRotation has no answer.
void PlayerController::FaceAtOnce(const glm::vec3& target) {
    if (auto rotation = FacingRotation(target)) transform()->SetRotation(*rotation);
}

// Turns smoothly from the present rotation and then calls done. A new turn replaces a running one,
// whose done callback is then not called.
void PlayerController::TurnTo(const glm::quat& rotation, float seconds, std::function<void()> done) {
    if (turn_) Engine::StopRoutine(turn_);
    turn_ = Engine::StartRoutine(this, TurnRoutine(transform()->rotation(), rotation, seconds, std::move(done)));
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
Engine::Routine PlayerController::TurnRoutine(glm::quat from, glm::quat to, float seconds,
                                              std::function<void()> done) {
    double elapsed = 0.0;
    while (elapsed < seconds) {
        co_await Engine::WaitForNextFrame();
        elapsed += Engine::Time::deltaTime();
        // Clamped so that the last frame does not turn too far: of 0.55 seconds, 0.275 gives 0.5,
        // and an elapsed time of 0.6 gives 1.
        const float t = static_cast<float>(std::min(1.0, elapsed / seconds));
        transform()->SetRotation(glm::slerp(from, to, t));
    }
    // Lands exactly on the goal, also when the duration is zero and the loop does not run.
    transform()->SetRotation(to);
    // Cleared before done is called; the other way round, a turn started by done would lose its
    // handle and could not be stopped.
    turn_ = {};
    if (done) done();
}

// Toggles the real model that AssignGun stored; its holder is already active, so this switch is
// enough.
void PlayerController::ShowHandModel(bool show) {
    if (Engine::GameObject* hand = currentGunReal.Get()) hand->SetActive(show);
}

void PlayerController::SetBodyTrigger(Anim name) { SetBodyTrigger(AnimName(name)); }

void PlayerController::SetBodyTrigger(const std::string& name) {
    if (Engine::Animator* a = _animator.Get()) a->SetTrigger(name);
}

// Used before the opposite trigger is set, so that a leftover Run does not compete with a new Idle
// or the reverse.
void PlayerController::ResetBodyTrigger(Anim name) {
    if (Engine::Animator* a = _animator.Get()) a->ResetTrigger(AnimName(name));
}

void PlayerController::PlayRig(const std::string& state) {
    if (Engine::Animator* rig = RigController.Get()) rig->Play(state);
}

void PlayerController::SetRigHolster(bool holster) {
    if (Engine::Animator* rig = RigController.Get()) rig->SetBool(AnimName(Anim::Holster), holster);
}

void PlayerController::EnableRig(bool enabled) {
    if (Engine::Animator* rig = RigController.Get()) rig->SetEnabled(enabled);
}

void PlayerController::SetBodySpeed(float speed) {
    if (Engine::Animator* a = _animator.Get()) a->speed = speed;
}

void PlayerController::SetBodyRootMotion(bool on) {
    if (Engine::Animator* a = _animator.Get()) a->applyRootMotion = on;
}

// Gives the name appended to equip_ for the weapon rig.
std::string PlayerController::GunName() const {
    if (const Gun* gun = CurrentGun()) return gun->GunName;
    // Without the gun itself: its rig name, which is the type's name but for the death machine gun.
    if (CurrentGunType == PlayerGunType::DeathMachineGun) return "dmg";
    return std::string(Tolvar::Core::EnumName(CurrentGunType));
}

// Starts the checkpoint's enemies again, after a dodge or a revival. Nothing happens without a
// checkpoint or a shooter trigger.
void PlayerController::CreateShootingSceneAgain() {
    if (Checkpoint* cp = _checkpointToGo())
        if (TriggerShooter* trigger = cp->ShooterTrigger.Get()) trigger->CreateShootingScene();
}

// Missing checkpoints and empty lists count as no living enemies, which makes GuardEnemiesAlive
// send the player on.
bool PlayerController::AreEnemiesStillAlive() const {
    const Checkpoint* cp = _checkpointToGo();
    if (!cp) return false;
    for (const Enemy* e : cp->Enemies())
        if (e && e->IsEnemyAlive()) return true;
    return false;
}

// More than a test: when no enemy is left it sends the player running itself. A caller that gets
// false must return at once, or it would overwrite the Running state just set.
bool PlayerController::GuardEnemiesAlive(bool logIt) {
    if (AreEnemiesStillAlive()) return true;
    if (logIt) Log::InfoStated(this, "Enemies are not alive");
    // Done before the run starts, so that a delayed step of the fight, such as the switch to
    // Shooting, cannot pull the player back. It works on the shared scheduler, not just on this
    // class's calls.
    Engine::Scheduler::Get().CancelAll();
    SetPlayerRunning();
    return false;
}

// --- States -------------------------------------------------------------------------------------------

void PlayerController::SetPlayerIdle() {
    Log::Info(this, "Set Player Idle");
    ShowHandModel(false);
    // Also the way out of Dead during a revival, as SetProtection calls this method.
    SetState(PlayerState::Idle);
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    ResetBodyTrigger(Anim::Run);
    SetBodyTrigger(Anim::Idle);
    PlayRig(AnimName(Anim::unequip));
    SetRigHolster(false);
}

void PlayerController::SetPlayerRunning() {
    // Late callbacks can arrive after the result is known; a finished game must not start the run
    // again.
    if (IsGame(GameState::GameSuccess) || IsGame(GameState::GameFailed)) return;

    Log::Info(this, "Set Player Running");
    if (IGameScreens* ui = Screens::Game()) ui->Toggle_DragToShoot(false);
    // Undoes the slow body animation of dodging and the bullet camera when the run resumes
    // straight from them.
    SetBodySpeed(1.0f);
    ShowHandModel(false);
    SetState(PlayerState::Running);

    if (BodyController* body = Body()) body->ToggleWeights(false, true, false);

    // On a beam the run continues as the beam walk, which needs its own trigger and root motion.
    if (onBeam) {
        ToggleOnBeam(true);
    } else {
        ResetBodyTrigger(Anim::Idle);
        SetBodyTrigger(Anim::Run);
    }
    SetRigHolster(true);
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    // Has no effect on a beam, where ToggleRootMotion refuses to switch off what ToggleOnBeam has
    // just switched on.
    ToggleRootMotion(false);
}

// Changes the animation and root motion but not onBeam itself; SetOnBeam sets that flag, and
// SetPlayerRunning calls this to restore the walk.
void PlayerController::ToggleOnBeam(bool isOnBeam) {
    if (isOnBeam) {
        ResetBodyTrigger(Anim::Run);
        SetBodyTrigger(Anim::Walk_Beam);
        SetBodyRootMotion(true);
    } else {
        SetBodyRootMotion(false);
        ResetBodyTrigger(Anim::Idle);
        ResetBodyTrigger(Anim::Walk_Beam);
        SetBodyTrigger(Anim::Run);
    }
}

void PlayerController::ToggleRootMotion(bool isOn) {
    // The beam walk moves the character by root motion, so switching it off there would leave the
    // player standing. Die bypasses this by calling SetBodyRootMotion directly.
    if (!isOn && onBeam) return;
    SetBodyRootMotion(isOn);
}

void PlayerController::SetPlayerOnCheckpoint() {
    // The stop is applied even when the game is no longer running; just the turn and the further
    // run depend on that.
    SetState(PlayerState::Idle);
    ResetBodyTrigger(Anim::Run);
    SetBodyTrigger(Anim::Idle);

    if (!IsGame(GameState::GameRunning)) return;
    const Checkpoint* next = _checkpointToGo();
    const std::optional<glm::quat> facing = next ? FacingRotation(next->transform()->position()) : std::nullopt;
    // Without a direction the present rotation is used as the goal. The turn then moves nothing
    // but still takes its time and calls the callback that continues the run.
    const glm::quat rotation = facing.value_or(transform()->rotation());

    // Matrix runs do not pause at checkpoints: the turn is immediate and the run goes straight on.
    if (IsMatrixRun()) {
        transform()->SetRotation(rotation);
        SetPlayerRunning();
        return;
    }
    TurnTo(rotation, kCheckpointTurnSeconds, [this] {
        // Asked again because the game can end during the 0.55 seconds of the turn.
        if (!IsGame(GameState::GameRunning)) return;
        const GameManager* gm = _gameManager();
        if (gm && gm->WaitForTapOnCheckpoints) {
            // The game flow's next tap sends the player running.
            if (IGameScreens* ui = Screens::Game()) ui->Toggle_TapToRun(true);
        } else {
            SetPlayerRunning();
        }
    });
}

void PlayerController::SetPlayerAnimationBeforeDodge() {
    const GameManager* gm = _gameManager();
    const Level* level = gm ? gm->CurrentLevel() : nullptr;
    // Root motion is switched on just for levels that ask for it; other levels keep the present
    // setting.
    if (level && level->overrideApplyRootMotion) ToggleRootMotion(true);
    SetState(PlayerState::Idle);
    ResetBodyTrigger(Anim::Run);
    const PlayerStart start = gm ? gm->PlayerStartType : PlayerStart::None;
    // The trigger carries the number, so BreakDanceNo 2 gives "BreakDance_2". This branch implies
    // a game manager, as the start type is None without one. Other start types use their own name
    // as trigger.
    if (start == PlayerStart::BreakDance)
        SetBodyTrigger(AnimName(Anim::BreakDance_) + std::to_string(gm->BreakDanceNo));
    else
        SetBodyTrigger(std::string(Tolvar::Core::EnumName(start)));
}

// Turns the player to the enemies and slows the body while the bullets come in; BulletTimeUp ends
// it.
void PlayerController::SetPlayerDodging(float bulletDistance) {
    if (!GuardEnemiesAlive(true)) return;
    // A second call while dodging would restart the turn, the dodge mode and the event.
    if (CurrPlayerState.Value() == PlayerState::Dodging) return;

    ResetBodyTrigger(Anim::Run);
    SetBodyTrigger(Anim::Idle);
    if (PlayerShooter* shooter = Shooter()) shooter->playerShotAgain = false;

    // Outside matrix runs the player faces the average position of the living enemies: with two of
    // them at x = -2 and x = 4, the point at x = 1.
    if (!IsMatrixRun()) {
        glm::vec3 sum(0.0f);
        int count = 0;
        if (const Checkpoint* cp = _checkpointToGo())
            for (const Enemy* e : cp->Enemies())
                if (e && e->IsEnemyAlive()) {
                    sum += e->transform()->position();
                    ++count;
                }
        // Guards the division, and FacingRotation still gives nothing when the average lies on the
        // player itself.
        if (count > 0)
            if (auto rotation = FacingRotation(sum / static_cast<float>(count))) TurnTo(*rotation, kDodgeTurnSeconds);
    }

    SetState(PlayerState::Dodging);
    if (BodyController* body = Body()) body->ToggleDodgeMode(true, true, bulletDistance);
    if (CamManager* cams = CamManager::Instance()) cams->Activate_DodgeCamera();
    // Stays in force until BulletTimeUp or SetPlayerRunning sets the speed back to 1.
    SetBodySpeed(AnimationSpeedWhileDodging());

    Quillon::Event("Dodge", LevelNo());
    Log::InfoBold(this, "Dodge Event sent! - Quillon");
}

void PlayerController::SetPlayerBulletCam() {
    if (!GuardEnemiesAlive()) return;
    // A bullet camera must not replace the Dead state, since the checks against a second death
    // rely on it.
    if (CurrPlayerState.Value() == PlayerState::Dead) return;

    SetState(PlayerState::BulletCamera);
    ShowHandModel(false);
    CamManager* cams = CamManager::Instance();
    if (cams) cams->Activate_BulletCamera();
    // BulletTimeUp switches this off again, as do Die and SetProtection.
    if (GameManager* gm = _gameManager()) gm->ToggleSlowMotion(true, kBulletCameraTimeScale);
    ToggleControlPoints(false);
    SetBodySpeed(AnimationSpeedWhileDodging());
    if (cams) cams->UpdateTargetCamera();
}

// Closes the dodge: leaves dodge mode, restores time and body speed, then hands over to shooting
// or to another round of bullets.
void PlayerController::BulletTimeUp() {
    if (!GuardEnemiesAlive()) return;

    // Runs after the guard, so with no enemy left the cleanup is up to SetPlayerRunning instead.
    if (BodyController* body = Body()) body->ToggleDodgeMode(false, true, 0.0f);
    GameManager* gm = _gameManager();
    if (gm) gm->ToggleSlowMotion(false);
    SetBodySpeed(1.0f);

    if (!IsGame(GameState::GameRunning)) return;
    // The manager needs no null check here, because IsGame above is false without one.
    if (gm->PlayerDodgeType != PlayerDodge::DodgeAlways) {
        SetPlayerShooting();
    } else {
        // The enemies fire again: dodging is all this checkpoint asks for.
        CallMethodWithDelay([this] { CreateShootingSceneAgain(); }, kDodgeAlwaysRepeatDelay, this);
    }
}

// Maps guns to the aim triggers they share. A gun without a case gets the machine gun's aim, while
// the two empty results belong to guns that SetPlayerShooting handles itself.
std::string PlayerController::AimTriggerFor(PlayerGunType type) const {
    switch (type) {
    case PlayerGunType::DesertEagle:
    case PlayerGunType::Glock:
    case PlayerGunType::Tec9:
        return ANIM_AIM_PISTOL;
    case PlayerGunType::Arrow: return ANIM_AIM_ARROW;
    case PlayerGunType::Uzi: return ANIM_AIM_UZI;
    case PlayerGunType::DoubleUzi: return ANIM_AIM_DOUBLEUZI;
    case PlayerGunType::Shotgun:
    case PlayerGunType::XM1014:
        return ANIM_AIM_SHOTGUN;
    case PlayerGunType::Revolver:
    case PlayerGunType::Revolver2:
    case PlayerGunType::Revolver3:
    case PlayerGunType::SciFiRevolver:
        return ANIM_AIM_REVOLVER;
    case PlayerGunType::DoubleDeagle: return ANIM_AIM_DOUBLEDEAGLE;
    case PlayerGunType::Famas: return ANIM_AIM_FAMAS;
    case PlayerGunType::Negev: return ANIM_AIM_NEGEV;
    case PlayerGunType::ElectricGun: return ANIM_AIM_ELECTRICGUN;
    case PlayerGunType::DeathMachineGun:
    case PlayerGunType::M4A1Silenced:
        return {};
    default:
        return ANIM_AIM_MACHINEGUN;
    }
}

// Brings the weapon up, starts its aim, frames the enemies and, after a short delay, allows shots.
// A matrix run keeps the player running instead.
void PlayerController::SetPlayerShooting() {
    if (!GuardEnemiesAlive()) return;
    if (IsMatrixRun()) {
        SetPlayerMatrixMode();
        return;
    }

    ShowHandModel(true);
    ToggleRootMotion(false);
    // The rig state depends on the gun's own name, for example "equip_dmg".
    PlayRig(AnimName(Anim::equip_) + GunName());
    SetRigHolster(false);

    // Shows the rounds really left, since the magazine can be partly used when the fight resumes.
    if (IMagazineDisplay* magazine = Screens::Magazine())
        if (const Gun* gun = CurrentGun()) magazine->UpdateUIWithBulletCount(gun->TotalAmmoCount, gun->CurrentAmmoCount);

    switch (CurrentGunType) {
    case PlayerGunType::DeathMachineGun:
        // The gun winds up first; its aim comes once.
        CallMethodWithDelay(
            [this] {
                // Sent after 2.5 seconds, while the Shooting state already begins after 0.25: the
                // two delays run side by side.
                SetBodyTrigger(ANIM_AIM_DMG);
                isDeathMachineGunUsedFirstTime = true;
            },
            kDeathMachineGunAimDelay, this);
        break;
    case PlayerGunType::M4A1Silenced: {
        // This gun has no aim of its own: the lookup by name finds nothing.
        const std::string property = "ANIM_AIM_" + Upper(std::string(Tolvar::Core::EnumName(CurrentGunType)));
        Log::InfoBold(this, "Aim value : " + property);
        const std::optional<std::string> aim =
            Tolvar::Utils::ReflectionHelpers::GetPropValue<std::string>(this, property);
        Log::InfoBold(this, "Aim animation : " + aim.value_or(""));
        if (aim && !aim->empty()) SetBodyTrigger(*aim);
        break;
    }
    case PlayerGunType::Shotgun:
    case PlayerGunType::XM1014:
        Engine::LogInfo("ŞU AN ELDE SHOTGUN VAR");
        SetBodyTrigger(AimTriggerFor(CurrentGunType));
        break;
    default:
        SetBodyTrigger(AimTriggerFor(CurrentGunType));
        break;
    }

    // The drag hint is shown up to and including level 5; SetPlayerRunning hides it.
    if (LevelNo() <= 5)
        if (IGameScreens* ui = Screens::Game()) ui->Toggle_DragToShoot(true);
    if (CamManager* cams = CamManager::Instance()) {
        // Frame the checkpoint's living enemies now: when the player shoots first there
        // was no bullet camera to do it, and the group would still be empty.
        cams->UpdateTargetCamera();
        cams->Activate_ShootCamera();
    }

    // Until this call fires, ShootGun ignores the animation's shot events, so no bullet leaves
    // before the aim is up.
    shootingStateCall_ = CallMethodWithDelay([this] { SetState(PlayerState::Shooting); }, kShootingStateDelay, this);
    Quillon::Event("shooting_started", LevelNo());
}

// Goes on running with the player camera, without raising the weapon or entering Shooting.
void PlayerController::SetPlayerMatrixMode() {
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    ResetBodyTrigger(Anim::Idle);
    SetBodyTrigger(Anim::Run);
    SetState(PlayerState::Running);
}

// The finishing pose: the weapon is put away, then the Finish trigger is sent once Idle and Run
// have been cleared.
void PlayerController::SetPlayerDance() {
    ShowHandModel(false);
    SetState(PlayerState::Idle);
    ResetBodyTrigger(Anim::Idle);
    ResetBodyTrigger(Anim::Run);
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    ToggleRootMotion(false);
    PlayRig(AnimName(Anim::unequipped));
    SetBodyTrigger(Anim::Finish);
}

void PlayerController::SetPlayerBreakDance() {
    SetState(PlayerState::Idle);
    ResetBodyTrigger(Anim::Run);
    const GameManager* gm = _gameManager();
    // The number falls back to 0 without a game manager, giving "BreakDance_0".
    SetBodyTrigger(AnimName(Anim::BreakDance_) + std::to_string(gm ? gm->BreakDanceNo : 0));
}

void PlayerController::SetPlayerTornado() {
    SetState(PlayerState::Tornado);
    // The animation is detached from the game's time scale and gets a speed worked out from it, so
    // slow motion does not stretch it.
    SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode::UnscaledTime, false, true);
    if (BodyController* body = Body()) body->ToggleWeights(false, true, true);
    ToggleControlPoints(false);
    ToggleRootMotion(false);
    SetBodyTrigger(Anim::Tornado);
    if (CamManager* cams = CamManager::Instance()) cams->Activate_TornadoCamera();
}

void PlayerController::SetPlayerFighting() {
    if (!GuardEnemiesAlive()) return;
    // Sets just the state; animation and camera stay as they were.
    SetState(PlayerState::Fighting);
}

// --- Death and revival -------------------------------------------------------------------------------------

void PlayerController::CheckFeet() {
    // A beam death needs both feet free at once. A player revived with protection is exempt, which
    // keeps the same beam from ending the run again.
    if (onBeam && _leftFootFree && _rightFootFree && !isPlayerProtected) SetPlayerDead();
}

// The part that both kinds of death share. It neither kills the ragdoll nor ends the game, so
// callers do that, and they check beforehand that the player is not already dead.
void PlayerController::Die() {
    SetState(PlayerState::Dead);
    SetBodyRootMotion(false);   // also on a beam: a falling body walks no further
    if (CamManager* cams = CamManager::Instance()) cams->Activate_PlayerCamera();
    PlayRig(AnimName(Anim::unequip));
    ShowHandModel(false);
    // The weapon rig would go on posing the arms; SetProtection enables it again.
    EnableRig(false);
    if (GameManager* gm = _gameManager()) gm->ToggleSlowMotion(false);
}

// Death without a bullet, from a fall or a lost beam. The state changes at once, while the ragdoll
// and the end of the game follow 0.1 seconds later.
void PlayerController::SetPlayerDead() {
    // Both feet can come free again while the player is already falling: one death.
    if (CurrPlayerState.Value() == PlayerState::Dead) return;
    Die();
    CallMethodWithDelay(
        [this] {
            if (Engine::Ragdoll* puppet = _puppet.Get()) puppet->Kill();
            if (GameManager* gm = _gameManager()) gm->SetGameEnd(false, false);
        },
        kBeamDeathDelay, this);
}

// Death by a bullet: the ragdoll is killed at once, and the struck part then receives the hit.
void PlayerController::SetPlayerDead(Engine::Rigidbody* collisionRigid) {
    if (CurrPlayerState.Value() == PlayerState::Dead) return;
    Die();
    if (Engine::Ragdoll* puppet = _puppet.Get()) puppet->Kill();
    // The struck body may be gone or carry no receiver; the death then goes ahead without the
    // push.
    if (Engine::IsAlive(collisionRigid))
        if (auto* receiver = collisionRigid->GetComponent<Engine::RagdollHitReceiver>())
            receiver->Hit(kBulletHitUnpin, transform()->forward() * kBulletHitForce,
                          collisionRigid->transform()->position());
    // Reached whether or not the push was applied, so the game ends in every case that gets past
    // the first check.
    if (GameManager* gm = _gameManager()) gm->SetGameEnd(false, false);
}

// Revives the player with armour: restores time, position, ragdoll and rig, then lets the enemies
// shoot again.
void PlayerController::SetProtection() {
    Engine::GameObject* armour = (IsManArmour(PlayerType) ? KevlarMan : KevlarWoman).Get();
    if (armour) armour->SetActive(true);

    // Drops what the death left waiting: the delayed Kill and game end would otherwise strike the
    // revived player. It has to run before the new shooting scene is scheduled at the end.
    Engine::Scheduler::Get().CancelAll();
    GameManager* gm = _gameManager();
    if (gm) gm->ToggleSlowMotion(false);

    // Read by CheckFeet.
    isPlayerProtected = true;
    // Revived after a fall: back where the character last stood, or the run would
    // go on below the track and fail again at once.
    if (hasGroundHeight_ && transform()->position().y < groundHeight_ - kFallDeathDepth)
        transform()->SetPosition(groundPosition_);
    // The character has already been moved when the ragdoll comes back to life.
    if (Engine::Ragdoll* puppet = _puppet.Get()) {
        puppet->SetAlive();
        puppet->SetKinematicMode();
    }

    if (Checkpoint* cp = _checkpointToGo()) FaceAtOnce(cp->transform()->position());
    EnableRig(true);
    if (PlayerShooter* shooter = Shooter()) shooter->playerShotAgain = true;

    // Replaces the Dead state, without which the dodge camera and a later death would be refused
    // or ignored.
    SetPlayerIdle();
    if (gm) gm->SetGameRunning(false);
    // The short wait leaves the player idle before the next bullets are fired.
    CallMethodWithDelay([this] { CreateShootingSceneAgain(); }, kRevivalSceneDelay, this);
}

// Ignores its argument, so both the start and the end of slow motion bring the ragdoll to rest.
void PlayerController::BreakAllVelocities(bool) {
    Engine::Ragdoll* puppet = _puppet.Get();
    if (!puppet || puppet->muscles().empty()) return;
    puppet->ClearVelocities();
    for (Engine::Muscle& m : puppet->muscles())
        if (Engine::Rigidbody* rb = m.rigidbody.Get()) {
            // The bodies are stopped one by one as well; muscles whose body is gone are skipped.
            rb->SetVelocity(glm::vec3(0.0f));
            rb->SetAngularVelocity(glm::vec3(0.0f));
        }
}

// --- Appearance ----------------------------------------------------------------------------------------------

void PlayerController::SetPlayerType() {
    // Matrix runs use a fixed skin and leave the player's own selection untouched.
    const std::string name = IsMatrixRun() ? "johnwick" : UserPrefs::GetSelectedChar();
    bool matched = false;
    for (const auto& ref : PlayerTypes) {
        Engine::GameObject* skin = ref.Get();
        if (!skin) continue;
        // Trimmed because an object name in the scene may have stray spaces, which would make the
        // comparison fail.
        const bool isIt = Tolvar::Core::Trim(skin->name()) == name;
        skin->SetActive(isIt);
        // Keeps an earlier match, as the loop goes on to hide the remaining skins.
        matched = matched || isIt;
    }
    Log::InfoBold(this, "Selected Char : " + name + " Fallback: " + (matched ? "False" : "True"));
    if (!matched) {
        Log::InfoBold(this, "Can't find player char, falling back");
        // The size test protects the index: with fewer than three skins no fallback is shown.
        if (PlayerTypes.size() > kFallbackSkinIndex)
            if (Engine::GameObject* fallback = PlayerTypes[kFallbackSkinIndex].Get()) fallback->SetActive(true);
    }
}

void PlayerController::SetGunType() {
    // The death machine gun takes precedence over the selected weapon, which stays stored as it
    // is.
    if (UserPrefs::GetDeathMachineGun()) {
        CurrentGunType = PlayerGunType::DeathMachineGun;
    } else {
        const std::string name = UserPrefs::GetCurrentWeapon();
        if (auto gun = Enumeration<PlayerGunType>::GetEnum(name)) {
            CurrentGunType = *gun;
        } else {
            // A catalogue entry that names no weapon (a remote list, a damaged save)
            // must not leave the player unarmed: the default weapon it is.
            Log::Warning(this, "The selected weapon \"" + name + "\" is not a weapon; using DesertEagle");
            CurrentGunType = PlayerGunType::DesertEagle;
        }
    }
    Log::InfoBold(this, "Gun set : " + std::string(Tolvar::Core::EnumName(CurrentGunType)));
}

// Returns the real model first and the fake one second; either can be null when the scene has not
// set it.
std::pair<Engine::GameObject*, Engine::GameObject*> PlayerController::GunModels(PlayerGunType type) const {
    switch (type) {
// Pastes the name into the two members, so Uzi returns UziReal and UziFake. Guns whose members are
// named differently have their own cases below.
#define EVADE_PLAYER_GUN_MODEL_CASE(Name) \
    case PlayerGunType::Name: return {Name##Real.Get(), Name##Fake.Get()};
        EVADE_PLAYER_GUN_MODEL_CASE(M4A1)
        EVADE_PLAYER_GUN_MODEL_CASE(AK47)
        EVADE_PLAYER_GUN_MODEL_CASE(Arrow)
        EVADE_PLAYER_GUN_MODEL_CASE(Uzi)
        EVADE_PLAYER_GUN_MODEL_CASE(DoubleUzi)
        EVADE_PLAYER_GUN_MODEL_CASE(Revolver)
        EVADE_PLAYER_GUN_MODEL_CASE(DoubleDeagle)
        EVADE_PLAYER_GUN_MODEL_CASE(Shotgun)
        EVADE_PLAYER_GUN_MODEL_CASE(Famas)
        EVADE_PLAYER_GUN_MODEL_CASE(Negev)
        EVADE_PLAYER_GUN_MODEL_CASE(ElectricGun)
        EVADE_PLAYER_GUN_MODEL_CASE(Revolver2)
        EVADE_PLAYER_GUN_MODEL_CASE(Revolver3)
        EVADE_PLAYER_GUN_MODEL_CASE(SciFiRevolver)
        EVADE_PLAYER_GUN_MODEL_CASE(Akrep)
        EVADE_PLAYER_GUN_MODEL_CASE(SMG)
        EVADE_PLAYER_GUN_MODEL_CASE(AR01)
        EVADE_PLAYER_GUN_MODEL_CASE(MP7)
        EVADE_PLAYER_GUN_MODEL_CASE(Galil)
        EVADE_PLAYER_GUN_MODEL_CASE(UMP)
        EVADE_PLAYER_GUN_MODEL_CASE(Scar)
        EVADE_PLAYER_GUN_MODEL_CASE(MP9)
        EVADE_PLAYER_GUN_MODEL_CASE(AUG)
        EVADE_PLAYER_GUN_MODEL_CASE(Glock)
        EVADE_PLAYER_GUN_MODEL_CASE(Tec9)
        EVADE_PLAYER_GUN_MODEL_CASE(XM1014)
        EVADE_PLAYER_GUN_MODEL_CASE(Thompson)
#undef EVADE_PLAYER_GUN_MODEL_CASE
    case PlayerGunType::DesertEagle: return {PistolReal.Get(), PistolFake.Get()};
    case PlayerGunType::DeathMachineGun: return {DMGReal.Get(), DMGFake.Get()};
    // No models exist for this gun, so AssignGun finds nothing to show.
    case PlayerGunType::M4A1Silenced: return {nullptr, nullptr};
    }
    // Reached just for a value that matches no enumerator. Leaving out a default case lets the
    // compiler warn when a new gun is not handled.
    return {nullptr, nullptr};
}

// Shows the models of CurrentGunType and hides the rest, so it can be called again after the
// weapon changes.
void PlayerController::AssignGun() {
    const bool matrix = IsMatrixRun();
    for (PlayerGunType type : Enumeration<PlayerGunType>::GetList()) {
        const auto [real, fake] = GunModels(type);
        const bool isCurrent = type == CurrentGunType;
        // In a matrix run the fake models keep whatever visibility they have.
        if (fake && !matrix) fake->SetActive(isCurrent);
        if (real) {
            // The real model starts hidden while the holder of the current gun is active, which
            // leaves ShowHandModel a single object to toggle.
            real->SetActive(false);
            if (Engine::GameObject* holder = real->ParentObject()) holder->SetActive(isCurrent);
        }
    }
    // A gun without models would clear both references; skipping it keeps the ones assigned
    // before.
    if (CurrentGunType != PlayerGunType::M4A1Silenced) {
        const auto [real, fake] = GunModels(CurrentGunType);
        currentGunReal.Reset(real);
        currentGunFake.Reset(fake);
    }
    // Comes last, when the holders are active and the current models are stored.
    if (PlayerShooter* shooter = Shooter()) shooter->InitializeGun(CurrentGunType);
}

void PlayerController::SetHat() {
    if (Hat* hat = PlayerHat()) hat->SetHat(UserPrefs::GetPlayerHat());
}

Hat* PlayerController::PlayerHat() const { return gameObject()->GetComponentInChildren<Hat>(true); }

// An empty result means there is no gun, which callers can tell apart from a magazine of 0.
std::optional<int> PlayerController::GunTotalAmmoCount() const {
    const Gun* gun = CurrentGun();
    return gun ? std::optional<int>(gun->TotalAmmoCount) : std::nullopt;
}

// The rounds that were left just before the last refill, as Gun::Reload stores them.
std::optional<int> PlayerController::GunLastAmmoCount() const {
    const Gun* gun = CurrentGun();
    return gun ? std::optional<int>(gun->LastAmmoCount) : std::nullopt;
}

void PlayerController::ReloadGun() {
    Gun* gun = CurrentGun();
    if (!gun) return;
    gun->Reload();
    // Gun::Reload leaves the displays alone, so the counter and the magazine are refreshed here.
    gun->UpdateAmmoCount();
    if (IMagazineDisplay* magazine = Screens::Magazine()) magazine->UpdateUIWithBulletCount(gun->TotalAmmoCount, 0);
}

// The owner must be the same pointer later given to UnsubscribeState, as it identifies the
// callback.
void PlayerController::SubscribeState(std::function<void()> callback, const void* owner) {
    CurrPlayerState.OnValueChange.Subscribe(std::move(callback), owner);
}

void PlayerController::UnsubscribeState(const void* owner) { CurrPlayerState.OnValueChange.Unsubscribe(owner); }

// Raises the weapon as SetPlayerShooting does, but leaves the state, camera and aim as they are.
void PlayerController::EquipCurrentGun() {
    ShowHandModel(true);
    ToggleRootMotion(false);
    const std::string gunName = GunName();
    Log::InfoBold(this, "Equipping Gun : " + gunName);
    PlayRig(AnimName(Anim::equip_) + gunName);
    SetRigHolster(false);
}

void PlayerController::ToggleRealMachineGun(bool isOn) {
    // Matrix runs leave the models alone here, just as AssignGun leaves their fakes.
    if (IsMatrixRun()) return;
    // The two models are switched in opposite directions, so that the weapon does not appear
    // twice.
    if (Engine::GameObject* fake = currentGunFake.Get()) fake->SetActive(!isOn);
    if (Engine::GameObject* real = currentGunReal.Get()) real->SetActive(isOn);
}

void PlayerController::Animation_ShowOffNewHat(bool showOff) {
    // Full weight lets the show-off layer take effect, zero removes its influence without stopping
    // it.
    if (Engine::Animator* a = _animator.Get()) a->SetLayerWeight(kHatShowOffLayer, showOff ? 1.0f : 0.0f);
}

void PlayerController::ToggleShootingAnimation(bool isOn) {
    if (Engine::Animator* a = _animator.Get()) {
        // Weight and flag change together: the layer makes the pose visible and the flag drives
        // the shooting clip, whose events reach ShootGun.
        a->SetLayerWeight(kShootingLayer, isOn ? 1.0f : 0.0f);
        a->SetBool(ANIM_SHOOT, isOn);
    }
}

void PlayerController::OverrideAnimatorSpeedWhenShot(float speed) { SetBodySpeed(speed); }

// The two speed options are applied in order, so the one derived from the time scale wins when
// both are set.
void PlayerController::SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode updateMode, bool resetSpeed,
                                                bool keepSpeedWithTimeScale) {
    Engine::Animator* a = _animator.Get();
    if (!a) return;
    a->updateMode = updateMode;
    if (resetSpeed) a->speed = 1.0f;
    // Half the inverse of the time scale: 0.2 gives 2.5, and normal time gives 0.5.
    if (keepSpeedWithTimeScale) a->speed = static_cast<float>(1.0 / (2.0 * Engine::Time::timeScale()));
}

void PlayerController::ShootGun() {
    // Animation events can still arrive before the Shooting state begins or after it has ended;
    // those shots are dropped.
    if (CurrPlayerState.Value() != PlayerState::Shooting) return;
    if (PlayerShooter* shooter = Shooter()) shooter->Shoot();
}
