/*
 * Answers the enemies' questions about the player and passes their requests on to it. Except for
 * the state and the body parts, which have their own sources, each function looks up the scene's
 * IEnemyTarget again and keeps no pointer between calls. Without a target, queries give nothing,
 * false or null, and commands do nothing.
 */
#include "game/gameplay/enemies/EnemyPlayer.h"

#include "core/util/Enumeration.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/platform/Random.h"
#include "game/Seams.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"

namespace EnemyPlayer {

std::optional<PlayerState> State() { return FlowPlayer::State(); }

namespace {

IEnemyTarget* Target() { return InScene<IEnemyTarget>::Find(); }

} // namespace

std::optional<glm::vec3> Position() {
    if (const IEnemyTarget* player = Target()) return player->TargetPosition();
    return std::nullopt;
}

bool IsProtected() {
    const IEnemyTarget* player = Target();
    return player && player->IsPlayerProtected();
}

bool OnBeam() {
    const IEnemyTarget* player = Target();
    return player && player->OnBeam();
}

void SetPlayerDead(Engine::Rigidbody* part) {
    if (IEnemyTarget* player = Target()) player->SetPlayerDead(part);
}

// The body controller, when present, decides alone, even if its answer is empty; the rig is read
// only without one.
std::optional<glm::vec3> BodyPartPosition(BodyEffectors part, bool random) {
    if (const BodyController* body = BodyController::Instance()) return body->GetBodyPartPosition(part, random);
    // A player without its body controller: the bones of its rig.
    const PlayerController* player = PlayerController::Instance();
    const Engine::HumanoidRig* rig = player ? player->gameObject()->GetComponentInChildren<Engine::HumanoidRig>(true) : nullptr;
    if (!rig || !rig->IsBuilt()) return std::nullopt;
    // The draw replaces the requested part: asked for Head with random set, a draw of LeftFoot
    // gives the left foot's position.
    if (random) part = Tolvar::Core::Enumeration<BodyEffectors>::GetRandom(Engine::GameRandom());
    Engine::HumanBone bone = Engine::HumanBone::Spine;
    switch (part) {
    case BodyEffectors::Head: bone = Engine::HumanBone::Head; break;
    case BodyEffectors::RightHand: bone = Engine::HumanBone::RightHand; break;
    case BodyEffectors::LeftHand: bone = Engine::HumanBone::LeftHand; break;
    case BodyEffectors::RightFoot: bone = Engine::HumanBone::RightFoot; break;
    case BodyEffectors::LeftFoot: bone = Engine::HumanBone::LeftFoot; break;
    default: break;   // None and Spine: the spine
    }
    // A bone the rig lacks gives nothing; it does not fall back to the spine.
    const Engine::Transform* t = rig->GetBone(bone);
    return t ? std::optional<glm::vec3>(t->position()) : std::nullopt;
}

Hat* PlayerHat() {
    const IEnemyTarget* player = Target();
    return player ? player->PlayerHat() : nullptr;
}

// Without a target the callback is dropped, not kept for later. The owner pointer is the key for
// UnsubscribeState, so both calls need the same one.
void SubscribeState(std::function<void()> callback, const void* owner) {
    if (IEnemyTarget* player = Target()) player->SubscribeState(std::move(callback), owner);
}

// Reaches the target found now, which need not be the one subscribed to.
void UnsubscribeState(const void* owner) {
    if (IEnemyTarget* player = Target()) player->UnsubscribeState(owner);
}

} // namespace EnemyPlayer
