/*
 * Switches between the managed virtual cameras, fills the group the shooting camera looks at, aims
 * a camera at the player and holds an enemy's body point on screen while it is being shot. The
 * first OnEnable of CamManager gathers the camera list, and ActivateCamera then walks that list
 * for each change of view. AssignShootCam picks the camera that UpdateTargetCamera points at the
 * group, so it has to come first. UpdateCameraTargets and ViewportLimiter both cope with a player
 * that does not exist yet by trying again later.
 */
#include "game/gameplay/player/CamManager.h"

#include <string>

#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"

using Tolvar::Core::Log;

// activeCamera, activeShootCamera and orbitalTransposer are not listed because they are worked out
// while running, not set in the scene.
EVADE_REGISTER_COMPONENT(CamManager, "CamManager",
    field(&CamManager::PlayerCamera, "PlayerCamera"),
    field(&CamManager::DodgeCamera, "DodgeCamera"),
    field(&CamManager::TornadoCamera, "TornadoCamera"),
    field(&CamManager::ShootPistolCamera, "ShootPistolCamera"),
    field(&CamManager::ShootMachineGunCamera, "ShootMachineGunCamera"),
    field(&CamManager::ShootUziCamera, "ShootUziCamera"),
    field(&CamManager::BulletCamera, "BulletCamera"),
    field(&CamManager::HatCamera, "HatCamera"),
    field(&CamManager::TapToStartCamera, "TapToStartCamera"),
    field(&CamManager::TargetGroup, "TargetGroup"))

EVADE_REGISTER_COMPONENT(UpdateCameraTargets, "UpdateCameraTargets",
    field(&UpdateCameraTargets::UpdateLookAt, "UpdateLookAt"),
    field(&UpdateCameraTargets::UpdateFollow, "UpdateFollow"),
    field(&UpdateCameraTargets::cam, "cam"))

EVADE_REGISTER_COMPONENT(ViewportLimiter, "ViewportLimiter",
    field(&ViewportLimiter::Enemy, "Enemy"))

namespace {

// A marker this high or lower frames with full weight; a raised enemy (on a
// platform, a balcony) pulls the framing less, by the level's own weight.
constexpr float kGroundMarkerHeight = 1.0f;

} // namespace

// --- CamManager -------------------------------------------------------------------------------

void CamManager::OnEnable() {
    // Enabling the manager again keeps the list and the view as they were; without this test it
    // would jump back to the first camera.
    if (started_) return;
    started_ = true;

    Cameras.clear();
    // These are copies of the references, so a camera field changed after this point is not picked
    // up by ActivateCamera.
    for (const auto* cam : {&PlayerCamera, &DodgeCamera, &TornadoCamera, &ShootPistolCamera, &ShootMachineGunCamera,
                            &BulletCamera, &ShootUziCamera, &HatCamera, &TapToStartCamera})
        Cameras.push_back(*cam);

    // Nothing here watches the gun: after a weapon change this must be called again, or the
    // shooting view stays with the old weapon's camera.
    AssignShootCam();
    ActivateFirstCamera();
}

void CamManager::Start() {
    // The player's own first start goes idle on the player camera; the view the run
    // begins with is chosen after it (the scene places the cameras after the player).
    ActivateFirstCamera();
}

void CamManager::ActivateFirstCamera() {
    const GameManager* gm = _gameManager();
    // With the new store on and no Matrix run, level 1 opens on the player camera and levels 2, 3
    // and so on open on the menu view.
    const bool menuView = gm && gm->NewStore && !gm->IsMatrixModeOn && LevelManager::LevelNoOfThisRun() >= 2;
    ActivateCamera(menuView ? TapToStartCamera.Get() : PlayerCamera.Get());
}

void CamManager::FixedUpdate() {
    // The bullet camera keeps circling its target while it is shown.
    if (!bulletCameraActive) return;
    // The reference is empty when the bullet camera has another kind of body; the view is then
    // shown without being turned.
    if (Engine::VirtualCamera* orbit = orbitalTransposer.Get()) orbit->orbitInputAxisValue = 1.0f;
}

void CamManager::Activate_BulletCamera() {
    Engine::VirtualCamera* cam = BulletCamera.Get();
    // Has to be set before ActivateCamera, which rewinds the orbit through this reference.
    orbitalTransposer.Reset(cam && cam->body == Engine::CameraBody::OrbitalTransposer ? cam : nullptr);
    ActivateCamera(cam);
}

// The camera passed in must be one of Cameras: the loop switches off each one that is not it, and
// a camera outside the list would not be switched on.
void CamManager::ActivateCamera(Engine::VirtualCamera* camera) {
    if (!camera) {
        // A camera the scene did not set: keep what is shown rather than show nothing.
        Log::Warning(this, "ActivateCamera: the camera is not assigned");
        return;
    }
    for (const auto& ref : Cameras) {
        Engine::VirtualCamera* cam = ref.Get();
        if (!cam) continue;
        const bool isIt = cam == camera;
        cam->gameObject()->SetActive(isIt);
        if (isIt) activeCamera.Reset(cam);
    }
    // Tested here rather than in Activate_BulletCamera so that switching to another camera also
    // stops the orbit. Each showing starts from orbit value 0.
    if (camera == BulletCamera.Get()) {
        if (Engine::VirtualCamera* orbit = orbitalTransposer.Get()) orbit->orbitValue = 0.0f;
        bulletCameraActive = true;
    } else {
        bulletCameraActive = false;
    }
}

Engine::VirtualCamera* CamManager::ShootCameraFor(PlayerGunType gun) const {
    switch (gun) {
    case PlayerGunType::DesertEagle:
    case PlayerGunType::Revolver:
    case PlayerGunType::Glock:
    case PlayerGunType::Tec9:
        return ShootPistolCamera.Get();
    case PlayerGunType::Uzi:
    case PlayerGunType::DoubleUzi:
    case PlayerGunType::DoubleDeagle:
        return ShootUziCamera.Get();
    // Each gun not named above, including one added to the enum later, gets the machine gun
    // camera.
    default:
        return ShootMachineGunCamera.Get();
    }
}

void CamManager::AssignShootCam() { activeShootCamera.Reset(ShootCameraFor(currentGunType())); }

PlayerGunType CamManager::currentGunType() const {
    const PlayerController* player = PlayerController::Instance();
    return player ? player->CurrentGunType : PlayerGunType::DesertEagle;
}

void CamManager::UpdateTargetCamera() {
    Engine::CameraTargetGroup* group = TargetGroup.Get();
    if (!group) {
        Log::Warning(this, "UpdateTargetCamera: the target group is not assigned");
        return;
    }
    // Only the shooting camera chosen at this moment gets the group. If AssignShootCam picks
    // another one afterwards, this method has to run again for it.
    if (Engine::VirtualCamera* shoot = activeShootCamera.Get()) shoot->lookAt.Reset(group->transform());

    const GameManager* gm = _gameManager();
    Checkpoint* checkpoint = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    std::vector<Enemy*> living;
    if (checkpoint)
        for (Enemy* e : checkpoint->Enemies())
            if (e && e->IsEnemyAlive()) living.push_back(e);

    // Comes before the loop below, which reads the markers' heights to choose their weights.
    if (checkpoint) checkpoint->UpdateGroupTransformPositions();

    const Level* level = gm ? gm->CurrentLevel() : nullptr;
    const float raisedWeight = level ? level->camTargetGroupYHeight : 0.2f;

    // Emptied before the checkpoint test, so without a checkpoint the group ends up empty instead
    // of keeping earlier targets.
    group->targets.clear();
    group->targets.reserve(living.size());
    if (!checkpoint) return;
    for (const auto& ref : checkpoint->TargetGroupTransform) {
        Engine::Transform* marker = ref.Get();
        if (!marker) continue;
        // The marker's name ends in its enemy's instance identifier.
        const std::string& name = marker->gameObject()->name();
        // Cuts at the last underscore, so a name such as "Guard_2_481" gives "481"; a name without
        // one is compared whole.
        const size_t cut = name.rfind('_');
        const std::string id = cut == std::string::npos ? name : name.substr(cut + 1);

        const Enemy* owner = nullptr;
        for (const Enemy* e : living)
            if (std::to_string(e->GetInstanceID()) == id) owner = e;
        // A marker whose enemy is dead, or whose name matches no living enemy, is left out of the
        // picture.
        if (!owner) continue;

        // A marker at height 1.0 weighs 1.0. One at 2.5 weighs the level's value, or 0.2 when
        // there is no level, unless its owner is a boss, which weighs 1.0 at any height.
        const bool fullWeight = owner->IsBoss() || marker->position().y <= kGroundMarkerHeight;
        group->targets.push_back({Engine::Ref<Engine::Transform>(marker), fullWeight ? 1.0f : raisedWeight, 0.0f});
    }
    // A hostage kneeling beside the guards is in the picture too: the player has to
    // see whom not to shoot. Only while there are guards to frame it with.
    if (group->targets.empty()) return;
    // Hostages already saved or inactive in the scene are passed over; the others weigh as much as
    // an enemy on the ground.
    for (const auto& ref : checkpoint->Hostages)
        if (const Hostage* h = ref.Get(); h && h->gameObject()->activeInHierarchy() && !h->IsHostageSaved)
            group->targets.push_back({Engine::Ref<Engine::Transform>(h->transform()), 1.0f, 0.0f});
}

// Gives the zero vector until a camera has been shown, which a caller cannot tell from a camera
// standing at the origin.
glm::vec3 CamManager::GetCameraPosition(bool getLocal) const {
    const Engine::VirtualCamera* cam = activeCamera.Get();
    if (!cam) return glm::vec3(0.0f);
    return getLocal ? cam->transform()->localPosition() : cam->transform()->position();
}

// --- UpdateCameraTargets ------------------------------------------------------------------------

void UpdateCameraTargets::OnEnable() {
    if (!done_) done_ = Apply();
}

void UpdateCameraTargets::Start() {
    // The cameras may be placed before the player: try once more when it is there.
    if (!done_) done_ = Apply();
}

// Leaves the camera's targets alone and returns false while the camera or the player is lacking,
// so Start can try again. Once it returns true, later enabling does not aim the camera again.
bool UpdateCameraTargets::Apply() {
    // A camera set in the scene wins; the one on this object is looked up only when none was set.
    if (!cam) cam.Reset(GetComponent<Engine::VirtualCamera>());
    Engine::VirtualCamera* camera = cam.Get();
    const PlayerController* player = PlayerController::Instance();
    if (!camera || !player || !player->Transform()) return false;
    if (UpdateLookAt) camera->lookAt.Reset(player->Transform());
    if (UpdateFollow) camera->follow.Reset(player->Transform());
    return true;
}

// --- ViewportLimiter -----------------------------------------------------------------------------

void ViewportLimiter::OnEnable() { Subscribe(); }

// Forgetting the player matters as much as unsubscribing: Subscribe returns at once while player_
// is set, so enabling again would not listen.
void ViewportLimiter::OnDisable() {
    if (PlayerController* player = player_.Get()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    player_.Reset();
}

// Cheap to call repeatedly: FixedUpdate does so at each step, which covers an enemy enabled before
// the player exists.
void ViewportLimiter::Subscribe() {
    if (player_) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player_.Reset(player);
    // The second argument is the key OnDisable unsubscribes with. The callback holds a bare this,
    // so it must not outlive the object.
    player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
}

// Runs only on a change of player state, so the answer belongs to the checkpoint current at that
// moment and holds until the next change.
void ViewportLimiter::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player || player->CurrPlayerState.Value() != PlayerState::Shooting) {
        amIShootable = false;
        return;
    }
    Log::Info(this, "Player State is Player Shooting");
    const GameManager* gm = _gameManager();
    const Checkpoint* checkpoint = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    const TriggerShooter* trigger = checkpoint ? checkpoint->ShooterTrigger.Get() : nullptr;
    // A lacking checkpoint, trigger or enemy counts as not shootable.
    amIShootable = trigger && Enemy && trigger->IsEnemyOnThisCheckpoint(Enemy.Get());
}

void ViewportLimiter::FixedUpdate() {
    Subscribe();
    const GameManager* gm = _gameManager();
    // The stored flag spares enemies outside the fight the checks that follow.
    if (!gm || !gm->EnemyCheckForViewportLimits || gm->IsMatrixModeOn || !amIShootable) return;

    // The leading :: is needed because the member named Enemy hides the class.
    const ::Enemy* enemy = Enemy.Get();
    const PlayerController* player = PlayerController::Instance();
    if (!enemy || !enemy->IsEnemyAlive() || enemy->EnemyAwareness != EnemyAwareness::Aware) return;
    if (!player || player->CurrPlayerState.Value() != PlayerState::Shooting) return;
    const PlayerShooter* shooter = player->Shooter();
    if (!shooter || !shooter->IsGunShot) return;

    const Engine::Camera* main = Engine::Camera::main();
    if (!main) return;
    // The visible area runs from 0 to 1 on both axes. A point at x 1.2, y 0.5 comes back to x 1.0,
    // y 0.5; z, its depth, is untouched, so it slides to the screen's edge without coming nearer.
    glm::vec3 viewport = main->WorldToViewportPoint(transform()->position());
    viewport.x = glm::clamp(viewport.x, 0.0f, 1.0f);
    viewport.y = glm::clamp(viewport.y, 0.0f, 1.0f);
    transform()->SetPosition(main->ViewportToWorldPoint(viewport));
}
