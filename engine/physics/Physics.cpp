/*
 * Checks and prepares the game's physics calls, then passes them to the single PhysicsWorld
 * returned by Get(), which holds the state and does the geometry. A ray cast or sphere overlap
 * first refuses broken input, then syncs moved transforms on the masked layers, and only then asks
 * the world, so the answer fits the current poses. Ray directions are normalised on the way,
 * because the world's ray code takes a unit direction and measures distances along it. Settings
 * are read from and written to the world directly, so a change affects the next query or step.
 */
#include "engine/physics/Physics.h"

#include <cmath>
#include <string>

#include "engine/core/Finite.h"
#include "engine/platform/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

using detail::PhysicsWorld;

namespace {

/// Refuses broken rays loudly; the caller answers "no hit".
bool ValidRay(const char* query, const Ray& ray, float maxDistance) {
    float len = glm::length(ray.direction);
    // A NaN distance is refused here because the comparison at the end would turn it into a silent
    // miss. Directions shorter than 1e-6 count as zero, since normalising them would give no
    // usable direction.
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || std::isnan(maxDistance) || !(len > 1e-6f)) {
        LogWarning(std::string("Physics.") + query + ": the ray has a non-finite origin or direction, a zero "
                   "direction or a NaN distance; no hit");
        return false;
    }
    // A zero or negative distance is a plain miss without a warning, while infinity passes.
    return maxDistance > 0.0f;
}

bool HitTriggers(QueryTriggerInteraction q) {
    switch (q) {
    case QueryTriggerInteraction::Ignore: return false;
    case QueryTriggerInteraction::Collide: return true;
    default: return PhysicsWorld::Get().queriesHitTriggers;
    }
}

// A query sees only what is on its mask's layers: those are synced.
void SyncForQuery(LayerMask mask) {
    PhysicsWorld& w = PhysicsWorld::Get();
    // With automatic syncing off, queries see the poses of the last sync or step, until
    // SyncTransforms() is called.
    if (w.autoSyncTransforms) w.Sync(mask.value);
}

} // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    // Cleared before the checks, so a miss or a refused ray leaves a default hit and not the
    // result of an earlier cast.
    hit = RaycastHit{};
    if (!ValidRay("Raycast", ray, maxDistance)) return false;
    SyncForQuery(mask);
    glm::vec3 dir = glm::normalize(ray.direction);
    return PhysicsWorld::Get().RaycastClosest(ray.origin, dir, maxDistance, mask.value, HitTriggers(triggers), hit);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    if (!ValidRay("RaycastAll", ray, maxDistance)) return out;
    SyncForQuery(mask);
    glm::vec3 dir = glm::normalize(ray.direction);
    PhysicsWorld::Get().RaycastAll(ray.origin, dir, maxDistance, mask.value, HitTriggers(triggers), out);
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, LayerMask mask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!IsFinite(position) || !std::isfinite(radius) || radius < 0.0f) {
        LogWarning("Physics.OverlapSphere: a non-finite position or a negative or non-finite radius; nothing found");
        return out;
    }
    SyncForQuery(mask);
    PhysicsWorld::Get().OverlapSphere(position, radius, mask.value, HitTriggers(triggers), out);
    return out;
}

const std::vector<Collider*>& Physics::CollidersOnLayers(LayerMask mask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().CollidersOnLayers(mask.value, HitTriggers(triggers));
}

bool Physics::CheckSphere(const glm::vec3& position, float radius, LayerMask mask, QueryTriggerInteraction triggers) {
    // Builds the complete overlap list just to test it for emptiness, so it costs as much as
    // OverlapSphere. A refused position or radius gives false.
    return !OverlapSphere(position, radius, mask, triggers).empty();
}

bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { PhysicsWorld::Get().queriesHitTriggers = value; }

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }

void Physics::SetGravity(const glm::vec3& g) {
    if (!IsFinite(g)) {
        LogWarning("Physics.SetGravity: gravity is not finite; kept as it was");
        return;
    }
    PhysicsWorld::Get().SetGravity(g);
}

// The world stores which layers collide and this interface speaks of ignoring, so the flag is
// inverted here and again in the getter below.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().SetLayersCollide(a, b, !ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Get().LayersCollide(a, b); }
LayerMask Physics::GetLayerCollisionMask(int layer) { return LayerMask(PhysicsWorld::Get().CollisionMaskOf(layer)); }

bool Physics::autoSyncTransforms() { return PhysicsWorld::Get().autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool value) { PhysicsWorld::Get().autoSyncTransforms = value; }
void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

void Physics::Simulate(double seconds) {
    PhysicsWorld& w = PhysicsWorld::Get();
    // The step must come first: DeliverEvents hands out the contact events that this step
    // gathered.
    w.Step(seconds);
    w.DeliverEvents();
}

void Physics::ResetSettings() { PhysicsWorld::Get().ResetSettings(); }

} // namespace Engine
