#include "game/gameplay/enemies/EnemyPlayer.h"

#include "core/util/Enumeration.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/platform/Random.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/EnemyLinks.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"

namespace EnemyPlayer {

std::optional<PlayerState> State() { return FlowPlayer::State(); }

std::optional<glm::vec3> Position() {
    if (const PlayerController* player = PlayerController::Instance()) return player->Position();
    const auto& link = EnemyLinks::Get().playerPosition;
    return link ? link() : std::nullopt;
}

bool IsProtected() {
    if (const PlayerController* player = PlayerController::Instance()) return player->IsPlayerProtected();
    return EnemyLinks::PlayerProtected();
}

bool OnBeam() {
    if (const PlayerController* player = PlayerController::Instance()) return player->OnBeam();
    return EnemyLinks::PlayerOnBeam();
}

void SetPlayerDead(Engine::Rigidbody* part) {
    if (PlayerController* player = PlayerController::Instance()) player->SetPlayerDead(part);
    else if (const auto& link = EnemyLinks::Get().setPlayerDead) link(part);
}

std::optional<glm::vec3> BodyPartPosition(BodyEffectors part, bool random) {
    if (const BodyController* body = BodyController::Instance()) return body->GetBodyPartPosition(part, random);
    // A player without its body controller: the bones of its rig.
    const PlayerController* player = PlayerController::Instance();
    const Engine::HumanoidRig* rig = player ? player->gameObject()->GetComponentInChildren<Engine::HumanoidRig>(true) : nullptr;
    if (!rig || !rig->IsBuilt()) return std::nullopt;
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
    const Engine::Transform* t = rig->GetBone(bone);
    return t ? std::optional<glm::vec3>(t->position()) : std::nullopt;
}

Hat* PlayerHat() {
    if (const PlayerController* player = PlayerController::Instance())
        return player->gameObject()->GetComponentInChildren<Hat>(true);
    const auto& link = EnemyLinks::Get().playerHat;
    return link ? link() : nullptr;
}

void SubscribeState(std::function<void()> callback, const void* owner) {
    if (PlayerController* player = PlayerController::Instance())
        player->CurrPlayerState.OnValueChange.Subscribe(std::move(callback), owner);
    else if (const auto& link = EnemyLinks::Get().subscribePlayerState)
        link(std::move(callback), owner);
}

void UnsubscribeState(const void* owner) {
    if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(owner);
    else if (const auto& link = EnemyLinks::Get().unsubscribePlayerState)
        link(owner);
}

} // namespace EnemyPlayer
