/*
 * Update first moves the crosshair's anchors to the aim marker's viewport point, then casts a ray
 * through them, and what the ray hits picks the look through ToggleCrossairOnTarget. The ray is
 * cast only while the game runs and the player is shooting; the state callbacks set by Subscribe
 * hide the looks when either condition ends and bring up the off-target look when shooting starts.
 * The ring class is separate: it is driven by whoever calls UpdatePosition with a finger.
 */
#include "game/gameplay/player/UICrossair.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(UICrossair, "UICrossair",
    field(&UICrossair::Target, "Target"),
    field(&UICrossair::Crossair, "Crossair"),
    field(&UICrossair::CrossairOnTarget, "CrossairOnTarget"),
    field(&UICrossair::CrossairOffTarget, "CrossairOffTarget"),
    field(&UICrossair::CrossairHostageTarget, "CrossairHostageTarget"))

EVADE_REGISTER_COMPONENT(ShootAssistRingUI, "ShootAssistRingUI",
    field(&ShootAssistRingUI::Multiplier, "Multiplier"),
    field(&ShootAssistRingUI::MaxLimit, "MaxLimit"),
    field(&ShootAssistRingUI::_circle, "_circle"))

namespace {

// An unset or vanished look is skipped, so callers need not check which looks the scene has.
void Show(const Engine::Ref<Engine::GameObject>& look, bool on) {
    if (Engine::GameObject* go = look.Get()) go->SetActive(on);
}

void DontKillHostage(bool on) {
    if (IGameScreens* ui = Screens::Game()) ui->Toggle_DontKillHostage(on);
}

} // namespace

void UICrossair::Start() {
    hostage_mod = UserPrefs::GetRemoteInt(Remote::hostage_mod, 0);
    // The leading :: is needed here: inside this class the plain name Target means the member, not
    // the type.
    if (!Target) Target.Reset(Engine::World::Get().FindObjectOfType<::Target>(true));
    // The ring lives on the interface, the marker in the world: the crosshair introduces them.
    if (::Target* t = Target.Get(); t && !t->ShootAssistRing)
        t->ShootAssistRing.Reset(gameObject()->GetComponentInChildren<ShootAssistRingUI>(true));
    Show(CrossairOnTarget, false);
    Show(CrossairOffTarget, false);
    Show(CrossairHostageTarget, false);
    ToggleTarget(false);
    Subscribe();   // the player may have come after the crosshair was enabled
}

void UICrossair::OnEnable() { Subscribe(); }

// Runs from both OnEnable and Start, and takes up whichever source exists by then. Each source has
// its own flag, so a late player is retried without subscribing to the game a second time, which
// would run its callback twice per change.
void UICrossair::Subscribe() {
    if (!playerSubscribed_)
        if (PlayerController* player = PlayerController::Instance()) {
            player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
            playerSubscribed_ = true;
        }
    if (!gameSubscribed_)
        if (GameManager* gm = _gameManager()) {
            gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
            gameSubscribed_ = true;
        }
}

void UICrossair::OnDisable() {
    if (playerSubscribed_)
        if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    if (gameSubscribed_)
        if (GameManager* gm = _gameManager()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    // Cleared even when a source is already gone, so the next OnEnable subscribes afresh.
    playerSubscribed_ = gameSubscribed_ = false;
}

void UICrossair::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player || player->CurrPlayerState.Value() != PlayerState::Shooting) {
        ToggleTarget(false);
        return;
    }
    // Shown from the first frame of shooting: until a ray says otherwise the
    // marker is off target, at the place the aim marker starts from.
    PlaceOverMarker();
    ToggleCrossairOnTarget(false, false);
}

void UICrossair::GameStateChanged() {
    const GameManager* gm = _gameManager();
    if (!gm || gm->GetGameState() != GameState::GameRunning) ToggleTarget(false);
}

// Reading anchorMin alone is enough because PlaceOverMarker sets both anchors to one point.
// Without a rectangle the ray goes through the screen's centre (0.5, 0.5); without a camera it is
// a default ray.
Engine::Ray UICrossair::ShootRay() const {
    const Engine::Camera* cam = Engine::Camera::main();
    const Engine::RectTransform* rect = Crossair.Get();
    if (!cam) return Engine::Ray();
    const glm::vec2 a = rect ? rect->anchorMin() : glm::vec2(0.5f);
    return cam->ViewportPointToRay({a.x, a.y, 0.0f});
}

// A marker seen three quarters across and halfway up has viewport point (0.75, 0.5), and both
// anchors go there. If the camera, rectangle or marker is missing, the anchors stay where they
// were.
void UICrossair::PlaceOverMarker() {
    const Engine::Camera* cam = Engine::Camera::main();
    Engine::RectTransform* rect = Crossair.Get();
    const ::Target* target = Target.Get();
    if (cam && rect && target) {
        const glm::vec3 v = cam->WorldToViewportPoint(target->transform()->position());
        rect->SetAnchors({v.x, v.y}, {v.x, v.y});
    }
}

bool UICrossair::AnyLookShown() const {
    for (const auto* look : {&CrossairOnTarget, &CrossairOffTarget, &CrossairHostageTarget})
        if (const Engine::GameObject* go = look->Get(); go && go->activeSelf()) return true;
    return false;
}

void UICrossair::Update() {
    // Must come before the raycast: ShootRay reads these anchors, and would otherwise aim through
    // the previous frame's point.
    PlaceOverMarker();

    const GameManager* gm = _gameManager();
    const PlayerController* player = PlayerController::Instance();
    if (!gm || !player || gm->GetGameState() != GameState::GameRunning ||
        player->CurrPlayerState.Value() != PlayerState::Shooting)
        return;

    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ShootRay(), hit, kAimRange, gm->EnemyLayerMask)) {
        ToggleCrossairOnTarget(false, false);
        return;
    }
    const Engine::Collider* c = hit.collider;
    if (c->CompareTag("RagdollEnemy")) {
        // The collider belongs to a body part, so the enemy is looked up through its parents,
        // inactive ones included. A missing root or enemy counts as dead and gives the off-target
        // look.
        const EnemyRoot* root = c->GetComponentInParent<EnemyRoot>(true);
        const Enemy* enemy = root ? root->CurrentEnemy.Get() : nullptr;
        ToggleCrossairOnTarget(enemy && enemy->IsEnemyAlive(), false);
    } else if (c->CompareTag("RagdollHostage")) {
        ToggleCrossairOnTarget(true, true);
    }
    // Anything else (a dropped gun, a crate on the enemies' layer) leaves the look
    // as it is, but some look always shows while shooting.
    else if (!AnyLookShown()) ToggleCrossairOnTarget(false, false);
}

// On a hostage (true, true), hostage_mod 4 shows the hostage look alone, 3 shows the on-target
// look plus the warning, and other values show the on-target look alone. Off a hostage the hostage
// look is hidden whatever the mode, and the on and off looks are opposites.
void UICrossair::ToggleCrossairOnTarget(bool onTarget, bool onHostage) {
    if (!onHostage) {
        Show(CrossairOnTarget, onTarget);
        Show(CrossairOffTarget, !onTarget);
        Show(CrossairHostageTarget, false);
        // Moving off a hostage takes its warning away.
        if (hostage_mod == 3) DontKillHostage(false);
        return;
    }
    Show(CrossairOffTarget, !onTarget);
    if (hostage_mod == 4) {
        Show(CrossairHostageTarget, onTarget);
        Show(CrossairOnTarget, false);
        return;
    }
    Show(CrossairOnTarget, onTarget);
    if (hostage_mod == 3) DontKillHostage(onTarget);
}

void UICrossair::ToggleTarget(bool isActive) {
    if (isActive) return;
    Show(CrossairOnTarget, false);
    Show(CrossairOffTarget, false);
    Show(CrossairHostageTarget, false);
    DontKillHostage(false);
}

// --- ShootAssistRingUI ------------------------------------------------------------------------------

void ShootAssistRingUI::Awake() {
    if (!_circle && transform()->childCount() > 0)
        _circle.Reset(transform()->GetChild(0)->gameObject()->GetComponent<Engine::RectTransform>());
}

void ShootAssistRingUI::UpdatePosition(const Engine::Finger& finger) {
    Engine::RectTransform* circle = _circle.Get();
    if (!circle) return;
    // The lean is proportional to the finger's delta and capped per axis: with MaxLimit 50 a delta
    // of 0.4 aims at 20, while 3 would give 150 and is held at 50. A still finger aims at 0, which
    // brings the ring back. MaxLimit must not be negative, since std::clamp needs its low bound no
    // higher than its high one.
    const glm::vec2 goal(std::clamp(finger.screenDelta.x * MaxLimit, -MaxLimit, MaxLimit),
                         std::clamp(finger.screenDelta.y * MaxLimit, -MaxLimit, MaxLimit));
    // The share of the remaining way covered this frame: 0.02 s with Multiplier 10 gives 0.2, so a
    // ring at 0 with goal 20 moves to 4. The cap at 1 keeps a long frame from overshooting.
    const float factor = std::clamp(static_cast<float>(Engine::Time::deltaTime()) * Multiplier, 0.0f, 1.0f);
    const glm::vec2 at = circle->anchoredPosition();
    circle->SetAnchoredPosition(at + (goal - at) * factor);
}
