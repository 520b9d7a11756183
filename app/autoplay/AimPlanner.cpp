#include "app/autoplay/AimPlanner.h"

#include <cmath>
#include <string>

#include "app/autoplay/Perception.h"
#include "app/autoplay/SceneNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/LevelProps.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"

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

/// A gun whose shots fly (an arrow, a bolt) shoots from its muzzle towards the
/// aim marker, which stands at a depth of its own in front of the camera: nearer
/// or further than that depth the shot is off the camera's line through the
/// crosshair. Its muzzle and the marker's depth, for such a gun.
struct Launcher {
    glm::vec3 muzzle{0.0f};
    float markerDepth = 0.0f;
};

std::optional<Launcher> FlyingShotGun() {
    PlayerController* player = PlayerController::Instance();
    const PlayerShooter* shooter = player ? player->gameObject()->GetComponentInChildren<PlayerShooter>(true) : nullptr;
    if (!shooter || (shooter->GunType != PlayerGunType::Arrow && shooter->GunType != PlayerGunType::ElectricGun))
        return std::nullopt;
    const Gun* gun = shooter->CurrentGun.Get();
    const ::Target* marker = shooter->Target.Get();
    const Engine::Camera* cam = Engine::Camera::main();
    if (!gun || !marker || !cam) return std::nullopt;
    // Its depth as it stands now: the shooting camera may have moved since the drag began.
    const float depth = cam->WorldToViewportPoint(marker->transform()->position()).z;
    if (depth <= 0.0f) return std::nullopt;
    const Engine::Transform* muzzle = gun->EffectTransform.empty() ? nullptr : gun->EffectTransform.front().Get();
    if (!muzzle) muzzle = gun->transform();
    return Launcher{muzzle->position(), depth};
}

/// What a shot flying from the muzzle through `at` meets first (as ShotThrough).
ShotHit FlightThrough(const Launcher& gun, glm::vec3 at, const Enemy* enemy) {
    const GameManager* gm = GameManager::Instance();
    const glm::vec3 d = at - gun.muzzle;
    if (!gm || glm::length(d) < 1e-4f) return ShotHit::nothing;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(Engine::Ray(gun.muzzle, glm::normalize(d)), hit, 100.0f, gm->EnemyLayerMask))
        return ShotHit::nothing;
    Engine::GameObject* go = hit.gameObject();
    if (!go) return ShotHit::nothing;
    if (go->CompareTag(SceneNames::kTagRagdollHostage)) return ShotHit::hostage;
    if (!go->CompareTag(SceneNames::kTagRagdollEnemy) || !enemy || !PartOf(go, enemy)) return ShotHit::nothing;
    return go->name().find(SceneNames::kHeadPart) != std::string::npos ? ShotHit::head : ShotHit::body;
}

/// Where on the screen the marker must stand for a shot from the muzzle to fly through `at`.
std::optional<glm::vec2> MarkerFor(const Launcher& gun, glm::vec3 at) {
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return std::nullopt;
    const float zm = cam->WorldToViewportPoint(gun.muzzle).z, za = cam->WorldToViewportPoint(at).z;
    if (std::abs(za - zm) < 1e-3f) return std::nullopt;
    const float t = (gun.markerDepth - zm) / (za - zm);
    if (t <= 0.0f) return std::nullopt;
    const auto screen = P::ToScreen(gun.muzzle + (at - gun.muzzle) * t);
    if (!screen) return std::nullopt;
    return glm::vec2(*screen);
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
    const std::optional<Launcher> flying = FlyingShotGun();
    for (Enemy* e : P::EnemiesHere()) {
        if (!e->IsEnemyAlive()) continue;
        const glm::vec3 headAt = P::HeadOf(e);
        if (flying) {
            for (const glm::vec3& point : {headAt, headAt - glm::vec3(0, 0.5f, 0)}) {
                const auto at = MarkerFor(*flying, point);
                if (!at || !P::OnScreen(*at)) continue;
                const ShotHit shot = FlightThrough(*flying, point, e);
                if (shot != ShotHit::head && shot != ShotHit::body) continue;
                const float score = glm::length(*at - marker) + (shot == ShotHit::head ? 0.0f : 5000.0f);
                if (score < bestScore) {
                    bestScore = score;
                    best = AimPoint{e, *at, shot == ShotHit::head};
                }
            }
            continue;
        }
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
