#include "app/autoplay/AimPlanner.h"

#include <string>

#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/GameManager.h"

namespace Evade {

namespace P = AutoplayPerception;

namespace {

/// The hit part belongs to this enemy when it is one of its descendants' colliders.
bool PartOf(Engine::GameObject* part, const Enemy* enemy) {
    for (Engine::Transform* t = part->transform(); t; t = t->parent())
        if (t == enemy->transform() || t->GetComponent<Enemy>() == enemy ||
            (enemy->transform()->parent() && t == enemy->transform()->parent()))
            return true;
    return false;
}

} // namespace

ShotHit ShotThrough(glm::vec2 screen, const Enemy* enemy) {
    const Engine::Camera* cam = Engine::Camera::main();
    const GameManager* gm = GameManager::Instance();
    if (!cam || !gm) return ShotHit::nothing;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(cam->ScreenPointToRay(glm::vec3(screen, 0.0f)), hit, 50.0f, gm->EnemyLayerMask))
        return ShotHit::nothing;
    Engine::GameObject* go = hit.gameObject();
    if (!go) return ShotHit::nothing;
    if (go->CompareTag(SceneNames::kTagRagdollHostage)) return ShotHit::hostage;
    if (!go->CompareTag(SceneNames::kTagRagdollEnemy) || !enemy) return ShotHit::nothing;
    if (!PartOf(go, enemy)) return ShotHit::nothing;
    return go->name().find(SceneNames::kHeadPart) != std::string::npos ? ShotHit::head : ShotHit::body;
}

std::optional<AimPoint> ChooseAim(glm::vec2 marker) {
    std::optional<AimPoint> best;
    float bestScore = 1e30f;
    for (Enemy* e : P::EnemiesHere()) {
        if (!e->IsEnemyAlive()) continue;
        const glm::vec3 headAt = P::HeadOf(e);
        const auto head = P::ToScreen(headAt);
        const auto body = P::ToScreen(headAt - glm::vec3(0, 0.5f, 0));
        for (const auto& point : {head, body}) {
            if (!point || !P::OnScreen(glm::vec2(*point))) continue;
            const glm::vec2 at(*point);
            const ShotHit shot = ShotThrough(at, e);
            if (shot != ShotHit::head && shot != ShotHit::body) continue;
            // Heads first, then the nearest to the marker.
            const float score = glm::length(at - marker) + (shot == ShotHit::head ? 0.0f : 5000.0f);
            if (score < bestScore) {
                bestScore = score;
                best = AimPoint{e, at, shot == ShotHit::head};
            }
        }
    }
    return best;
}

} // namespace Evade
