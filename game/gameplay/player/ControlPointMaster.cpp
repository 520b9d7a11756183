#include "game/gameplay/player/ControlPointMaster.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/ControlPoint.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/UIControlPoint.h"

EVADE_REGISTER_COMPONENT(ControlPointMaster, "ControlPointMaster",
    field(&ControlPointMaster::ControlPointLayer, "ControlPointLayer"))

void ControlPointMaster::CollectPoints() {
    controlPoints.clear();
    for (ControlPoint* p : gameObject()->GetComponentsInChildren<ControlPoint>(true)) controlPoints.emplace_back(p);
}

void ControlPointMaster::Awake() { CollectPoints(); }

void ControlPointMaster::Start() {
    CollectPoints();
    SubscribePlayer();
}

void ControlPointMaster::OnEnable() {
    Engine::Touch& touch = Engine::Touch::Get();
    touchSubscriptions_ = {
        touch.SubscribeDown([self = Engine::Ref<ControlPointMaster>(this)](const Engine::Finger& f) {
            if (ControlPointMaster* m = self.Get()) m->OnFingerDown(f);
        }),
        touch.SubscribeUpdate([self = Engine::Ref<ControlPointMaster>(this)](const Engine::Finger& f) {
            if (ControlPointMaster* m = self.Get()) m->OnFingerUpdate(f);
        }),
        touch.SubscribeUp([self = Engine::Ref<ControlPointMaster>(this)](const Engine::Finger& f) {
            if (ControlPointMaster* m = self.Get()) m->OnFingerUp(f);
        }),
    };
    SubscribePlayer();
}

void ControlPointMaster::OnDisable() {
    for (int id : touchSubscriptions_) Engine::Touch::Get().Unsubscribe(id);
    touchSubscriptions_.clear();
    if (PlayerController* p = subscribedPlayer_.Get()) p->CurrPlayerState.OnValueChange.Unsubscribe(this);
    subscribedPlayer_.Reset(nullptr);
    if (GameManager* gm = subscribedGame_.Get()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
    subscribedGame_.Reset(nullptr);
}

void ControlPointMaster::SubscribePlayer() {
    if (!subscribedGame_)
        if (GameManager* gm = GameManager::Instance()) {
            subscribedGame_.Reset(gm);
            // An end screen covers the scene: its markers must not show through.
            gm->CurrentGameState.OnValueChange.Subscribe([this] {
                if (!RunGoingOn()) ToggleControl(false);
            }, this);
        }
    if (subscribedPlayer_) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;   // Start tries again: the player may wake after us
    subscribedPlayer_.Reset(player);
    player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
}

void ControlPointMaster::PlayerStateChanged() {
    // Shooting takes the finger over: the drag ends as if it had lifted.
    const PlayerController* p = subscribedPlayer_.Get();
    if (myFinger && p && p->CurrPlayerState.Value() == PlayerState::Shooting) Release();
    // A dead player steers nothing: the points and their markers would stay
    // over the falling body and then over the failure screen.
    if (p && p->CurrPlayerState.Value() == PlayerState::Dead) ToggleControl(false);
}

bool ControlPointMaster::RunGoingOn() const {
    const PlayerController* p = PlayerController::Instance();
    if (p && p->CurrPlayerState.Value() == PlayerState::Dead) return false;
    const GameManager* gm = GameManager::Instance();
    return !gm || gm->GetGameState() == GameState::GameRunning || gm->GetGameState() == GameState::GameWaitingForInput;
}

bool ControlPointMaster::PlayerDodging() const {
    const PlayerController* p = PlayerController::Instance();
    return p && p->CurrPlayerState.Value() == PlayerState::Dodging;
}

void ControlPointMaster::ToggleControl(bool isActive) {
    // Nothing to steer once the run is over or the player is down (a late dodge
    // call must not bring the markers back over an end screen).
    if (isActive && !RunGoingOn()) isActive = false;
    _isControlActive = isActive;
    if (UIControlPoint* ui = UIControlPoint::Instance()) ui->ToggleAnchors(isActive);
    for (const auto& ref : controlPoints)
        if (ControlPoint* p = ref.Get()) p->ToggleControlPoint(isActive);
}

void ControlPointMaster::OnFingerDown(const Engine::Finger& finger) {
    if (myFinger || !_isControlActive || !PlayerDodging()) return;
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return;

    const Engine::Ray ray = camera->ScreenPointToRay(glm::vec3(finger.screenPosition, 0.0f));
    const std::vector<Engine::RaycastHit> hits = Engine::Physics::RaycastAll(
        ray, kRayLength, ControlPointLayer, Engine::QueryTriggerInteraction::Collide);

    ControlPoint* chosen = nullptr;
    glm::vec3 chosenHitPoint(0.0f);
    float nearest = kMaxCentreDistance;
    for (const Engine::RaycastHit& hit : hits) {
        Engine::GameObject* go = hit.gameObject();
        ControlPoint* point = go ? go->GetComponent<ControlPoint>() : nullptr;
        if (!point) continue;
        const float centre = glm::distance(point->transform()->position(), hit.point);
        if (centre < nearest) {   // strictly nearer: a tie keeps the earlier hit
            nearest = centre;
            chosen = point;
            chosenHitPoint = hit.point;
        }
    }
    if (!chosen) return;

    selectedControlPoint.Reset(chosen);
    // The depth of the hit in front of the camera, which is what a finger's world
    // position is measured in. The ray's own length starts at the near plane and
    // runs slantwise, so taken as a depth it would make the point lag behind the
    // finger (by half and more with the dodge camera close to the body).
    distance = camera->WorldToViewportPoint(chosenHitPoint).z;
    offset = finger.GetWorldPosition(distance) - chosen->transform()->position();
    myFinger = finger.touchId;
    chosen->ToggleHand(true);
}

void ControlPointMaster::OnFingerUpdate(const Engine::Finger& finger) {
    if (!myFinger || *myFinger != finger.touchId || !_isControlActive || !PlayerDodging()) return;
    if (ControlPoint* point = selectedControlPoint.Get()) point->UpdatePosition(finger.GetWorldPosition(distance) - offset);
}

void ControlPointMaster::OnFingerUp(const Engine::Finger& finger) {
    if (!myFinger || *myFinger != finger.touchId) return;
    Release();
}

void ControlPointMaster::Release() {
    myFinger.reset();
    if (ControlPoint* point = selectedControlPoint.Get()) point->ToggleHand(false);
    if (UIControlPoint* ui = UIControlPoint::Instance()) ui->DeactivateAllHands();
}
