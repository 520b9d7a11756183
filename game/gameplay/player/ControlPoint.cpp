/*
 * Lets one body point be dragged within a radius of its start and keeps its UI marker and hand in
 * step with it. The object's tag drives it all: it selects the effector, the distance limit and
 * the UI marker. ToggleControlPoint(true) records the start that UpdatePosition measures from, so
 * it has to come before a drag. While the point is on, Update also sends its position to the UI,
 * whether or not a finger moves it.
 */
#include "game/gameplay/player/ControlPoint.h"

#include "core/util/Enumeration.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Globals.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/UIControlPoint.h"

EVADE_REGISTER_COMPONENT(ControlPoint, "ControlPoint",
    field(&ControlPoint::DistanceLimit, "DistanceLimit"),
    field(&ControlPoint::DistanceCheck, "DistanceCheck"))

namespace {

// Searches depth first: a child's whole subtree is looked through before its next sibling. The
// starting transform itself is not tested, and null means no match.
Engine::GameObject* FirstTagged(Engine::Transform* t, const std::string& tag) {
    for (int i = 0; i < t->childCount(); ++i) {
        Engine::Transform* child = t->GetChild(i);
        if (child->gameObject()->CompareTag(tag)) return child->gameObject();
        if (Engine::GameObject* found = FirstTagged(child, tag)) return found;
    }
    return nullptr;
}

} // namespace

void ControlPoint::ReadTag() {
    myTag = gameObject()->tag();
    // A tag that names no body part gives None instead of failing.
    myBodyEffector = Tolvar::Core::Enumeration<BodyEffectors>::GetEnum(myTag).value_or(BodyEffectors::None);
}

// The body controller binds its effectors and places the points in its own
// Start, which may come first: the tag is read already on waking.
void ControlPoint::Awake() { ReadTag(); }

void ControlPoint::Start() {
    ReadTag();
    if (!indicator && transform()->childCount() > 0) indicator.Reset(transform()->GetChild(0)->gameObject());
    if (Engine::GameObject* i = indicator.Get()) i->SetActive(false);
    if (!handIndicator) handIndicator.Reset(FirstTagged(transform(), "Hand Indicator"));
    if (Engine::GameObject* h = handIndicator.Get()) h->SetActive(false);
    started_ = true;
    ToggleControlPoint(false);
    UpdateDistanceLimit();
}

void ControlPoint::UpdateDistanceLimit() {
    // For these tags the value set in the scene is overwritten.
    if (myTag == "Head") DistanceLimit = Globals::DistanceHead;
    else if (myTag == "Spine") DistanceLimit = Globals::DistanceSpine;
    else if (myTag == "RightHand" || myTag == "LeftHand") DistanceLimit = Globals::DistanceHands;
    else if (myTag == "RightFoot" || myTag == "LeftFoot") DistanceLimit = Globals::DistanceFeet;
}

void ControlPoint::MoveMarker() {
    if (UIControlPoint* ui = UIControlPoint::Instance()) ui->UpdatePosition(myTag, transform()->position());
}

void ControlPoint::ToggleControlPoint(bool isActive) {
    if (isActive) {
        // Taken afresh at each switching on, so the limit counts from the pose of that moment.
        startPosition = transform()->position();
        MoveMarker();
    } else {
        // Switching on does not show the hand; that waits until a finger grabs the point.
        ToggleHand(false);
    }
    if (Engine::GameObject* i = indicator.Get()) i->SetActive(isActive);
    updateUIPositions = isActive;
}

void ControlPoint::Update() {
    if (updateUIPositions) MoveMarker();
}

void ControlPoint::UpdatePosition(const glm::vec3& newPosition) {
    const PlayerController* player = PlayerController::Instance();
    if (!player || player->CurrPlayerState.Value() != PlayerState::Dodging || !DistanceCheck) return;

    // Measured from the start, not from the last position. With a limit of 1.0, a move to 0.9 is
    // taken, while one to 1.1 leaves the point where it was.
    const float distance = glm::distance(startPosition, newPosition);
    if (distance > DistanceLimit) return;
    transform()->SetPosition(newPosition);
    MoveMarker();

    // Only accepted moves get here: a foot at 0.15 still stands, one at 0.3 is free, and bringing
    // it back makes it stand again.
    const bool free = distance > kFootFreeDistance;
    if (PlayerController* p = PlayerController::Instance()) {
        if (myTag == "RightFoot") p->SetRightFootFree(free);
        else if (myTag == "LeftFoot") p->SetLeftFootFree(free);
    }
}

void ControlPoint::ToggleHand(bool isActive) {
    if (Engine::GameObject* h = handIndicator.Get()) h->SetActive(isActive);
    if (UIControlPoint* ui = UIControlPoint::Instance()) ui->ActivateHand(myTag, isActive);
}
