/*
 * Places the aim marker when the player enters the shooting state and lets finger movement drag
 * it. OnEnable subscribes to the player's state and to touch input, and OnDisable undoes both. A
 * change to Shooting runs ToggleTarget, which sets the start point, the mapping depth and
 * startTargeting; the down and update handlers do nothing before that, through MayAim. Dragging
 * adds to startWorldPosition, and UpdatePosition shows a clamped copy of it.
 */
#include "game/gameplay/enemies/Target.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(Target, "Target",
    field(&Target::minYViewportPosition, "minYViewportPosition"),
    field(&Target::FillSpeed, "FillSpeed"),
    field(&Target::TargetGraphic, "TargetGraphic"),
    field(&Target::RightHandTarget, "RightHandTarget"),
    field(&Target::ShootAssistRing, "ShootAssistRing"),
    field(&Target::TargetFill, "TargetFill"))

namespace {

// Looked up anew on each call and searched among inactive children too; null without a player.
PlayerShooter* Shooter() {
    PlayerController* player = PlayerController::Instance();
    return player ? player->gameObject()->GetComponentInChildren<PlayerShooter>(true) : nullptr;
}

} // namespace

float Target::moveSensitivity() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->MoveSensitivity : 1.0f;
}

// startTargeting is needed besides the player's state, because ToggleTarget sets the depth that
// finger movement is mapped at; a drag before it would use an old one.
bool Target::MayAim() const {
    const GameManager* gm = _gameManager();
    const PlayerController* player = PlayerController::Instance();
    return gm && gm->GetGameState() == GameState::GameRunning && player &&
           player->CurrPlayerState.Value() == PlayerState::Shooting && startTargeting;
}

void Target::OnEnable() {
    // One-time setup: enabling the marker again must not move it or read the remote setting again.
    if (!firstEnabled_) {
        firstEnabled_ = true;
        if (!TargetGraphic && transform()->childCount() > 0)
            TargetGraphic.Reset(transform()->GetChild(0)->gameObject());
        startTargeting = false;
        remote_aim_location = UserPrefs::GetRemoteInt(Remote::aim_location, kDefaultAimLocation);
        const GameManager* gm = _gameManager();
        if (gm && gm->NewStore)
            if (PlayerController* player = PlayerController::Instance())
                transform()->SetPosition(player->transform()->TransformPoint({0.0f, -0.2f, 6.0f}));
    }
    // The flag records that a subscription was made, so OnDisable removes it only then.
    if (PlayerController* player = PlayerController::Instance()) {
        player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
        playerSubscribed_ = true;
    }
    Engine::Touch& touch = Engine::Touch::Get();
    downId_ = touch.SubscribeDown([this](const Engine::Finger& f) { OnFingerDown(f); });
    updateId_ = touch.SubscribeUpdate([this](const Engine::Finger& f) { OnFingerUpdate(f); });
    upId_ = touch.SubscribeUp([this](const Engine::Finger& f) { OnFingerUp(&f); });
}

void Target::OnDisable() {
    if (playerSubscribed_)
        if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    playerSubscribed_ = false;
    Engine::Touch& touch = Engine::Touch::Get();
    // An id of 0 means not subscribed. Clearing the ids makes a second disable harmless.
    for (int* id : {&downId_, &updateId_, &upId_}) {
        if (*id) touch.Unsubscribe(*id);
        *id = 0;
    }
}

void Target::ToggleTarget(bool isActive) {
    if (!isActive) {
        startTargeting = false;
        return;
    }
    if (Engine::Transform* fill = TargetFill.Get()) {
        glm::vec3 s = fill->localScale();
        fill->SetLocalScale({0.0f, s.y, s.z});
    }
    // Without a camera target group the marker stays where it is.
    glm::vec3 start = transform()->position();
    const CamManager* cams = CamManager::Instance();
    if (const Engine::CameraTargetGroup* group = cams ? cams->TargetGroup.Get() : nullptr) {
        // Empty slots are not counted, so a group with three slots and one set target is framed as
        // a single enemy.
        int n = 0;
        for (const auto& t : group->targets)
            if (t.target) ++n;
        const Engine::Transform* g = group->transform();
        const glm::vec3 p = g->position();
        if (n == 1) {
            // With the group unrotated, unscaled and at (0, 1, 10), setting 0 gives (-0.7, 1.8,
            // 10), setting 1 gives (0, 1.8, 10) and other values give (0, 3.5, 10). For 0 and 1
            // the height is taken in world space, so a tilted group does not change it.
            switch (remote_aim_location) {
            case 0: start = g->TransformPoint({-0.7f, 0.0f, 0.0f}); start.y = p.y + 0.8f; break;
            case 1: start = p; start.y = p.y + 0.8f; break;
            default: start = g->TransformPoint({0.0f, 2.5f, 0.0f}); break;
            }
        } else {
            // Also taken when no target is set. The same group gives (0, 3, 10).
            start = {p.x, p.y + 2.0f, p.z};
        }
    }
    // The kept position and the shown one start equal, so the first drag has no overshoot to undo.
    startWorldPosition = start;
    transform()->SetPosition(start);
    // The marker's depth in front of the camera: finger movement mapped at that depth
    // moves the marker exactly as far as the finger on the screen.
    if (const Engine::Camera* cam = Engine::Camera::main()) distance = cam->WorldToViewportPoint(start).z;
    startTargeting = true;
}

void Target::UpdatePosition(const glm::vec3& newPosition) {
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) {
        transform()->SetPosition(newPosition);
        return;
    }
    // Depth is left alone, so the marker slides along the screen edge at its own distance: with
    // the default minimum, viewport (1.2, 0.05) becomes (1.0, 0.1) with the same z.
    glm::vec3 v = cam->WorldToViewportPoint(newPosition);
    v.x = std::clamp(v.x, 0.0f, 1.0f);
    v.y = std::clamp(v.y, minYViewportPosition, 1.0f);
    transform()->SetPosition(cam->ViewportToWorldPoint(v));
}

void Target::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (player && player->CurrPlayerState.Value() == PlayerState::Shooting) {
        ToggleTarget(true);
        return;
    }
    // Leaving the shooting state lets go of the marker, as lifting the finger would.
    if (myFinger) {
        // Cleared here so that the later lifting of this finger no longer matches and does not
        // stop the pose a second time.
        myFinger.reset();
        if (PlayerController* p = PlayerController::Instance()) p->ToggleShootingAnimation(false);
    }
    startTargeting = false;
}

void Target::OnFingerDown(const Engine::Finger& finger) {
    if (finger.IsOverInterface() || !MayAim()) return;
    // A newer finger takes over the marker; lifting the earlier one then no longer ends the pose.
    myFinger = finger.touchId;
    offset = finger.GetWorldPosition(distance) - startWorldPosition;
    PlayerShooter* shooter = Shooter();
    const Gun* gun = shooter ? shooter->CurrentGun.Get() : nullptr;
    if (gun && gun->CurrentAmmoCount > 0) {
        if (PlayerController* player = PlayerController::Instance()) player->ToggleShootingAnimation(true);
    } else if (shooter) {
        // Pulling the trigger on an empty magazine: the shooter brings the refill if none is coming.
        shooter->Shoot();
    }
}

void Target::OnFingerUpdate(const Engine::Finger& finger) {
    if (!MayAim()) return;
    // Adds movement, not the finger's position, so the marker does not jump under the finger. A
    // world delta of 0.5 at sensitivity 2 moves it by 1.
    startWorldPosition += finger.GetWorldDelta(distance) * moveSensitivity();
    UpdatePosition(startWorldPosition);
    if (ShootAssistRingUI* ring = ShootAssistRing.Get()) ring->UpdatePosition(finger);
}

void Target::OnFingerUp(const Engine::Finger* finger) {
    // Does not ask MayAim: the pose has to stop even if the game left its running state while the
    // finger was down.
    if (!finger || !myFinger || finger->touchId != *myFinger) return;
    myFinger.reset();
    if (PlayerController* player = PlayerController::Instance()) player->ToggleShootingAnimation(false);
}
