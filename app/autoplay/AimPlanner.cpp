#include "app/autoplay/AimPlanner.h"

#include <string>

#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/LevelProps.h"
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

std::optional<AimPoint> ChooseBarrel() {
    const Engine::Camera* cam = Engine::Camera::main();
    const GameManager* gm = GameManager::Instance();
    if (!cam || !gm) return std::nullopt;
    const std::vector<Enemy*> here = P::EnemiesHere();
    for (ExplodingObject* barrel : Engine::World::Get().FindObjectsOfType<ExplodingObject>()) {
        if (barrel->HasExploded()) continue;
        const glm::vec3 at = barrel->transform()->position() + glm::vec3(0, 0.45f, 0);
        int reached = 0;
        for (Enemy* e : here)
            if (e->IsEnemyAlive() && glm::length(e->transform()->position() - at) < barrel->ExplosionRadius - 0.3f)
                ++reached;
        if (reached < kBarrelWorthEnemies) continue;
        const auto point = P::ToScreen(at);
        if (!point || !P::OnScreen(glm::vec2(*point))) continue;
        // The shot goes to the first enemy or hostage on its way, whatever stands in
        // front of it: the barrel must be the only thing there.
        const Engine::Ray ray = cam->ScreenPointToRay(glm::vec3(glm::vec2(*point), 0.0f));
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(ray, hit, 100.0f, gm->EnemyLayerMask)) continue;
        if (!Engine::Physics::Raycast(ray, hit, 100.0f, gm->DestroyableLayerMask)) continue;
        if (hit.gameObject() != barrel->gameObject()) continue;
        return AimPoint{nullptr, glm::vec2(*point), false};
    }
    return std::nullopt;
}

std::optional<AimPoint> ChooseAim(glm::vec2 marker) {
    if (auto barrel = ChooseBarrel()) return barrel;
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
