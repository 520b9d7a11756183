#pragma once
// The game's entry to the physics world: queries, gravity, the layer collision
// matrix and stepping by hand (tests, tools). The world itself steps once per
// fixed step of the frame loop, for exactly that step's length, so slow motion
// slows physics exactly.
//
// Queries and triggers: ray casts and sphere overlaps see trigger colliders
// unless told otherwise (queriesHitTriggers(), true by default, or a
// QueryTriggerInteraction per call). Disabled colliders and colliders of
// inactive objects are never seen. Queries see transforms as they are now: the
// world syncs moved objects before answering (autoSyncTransforms()).
//
// Bad input (a NaN or infinite ray, a zero direction, a negative radius) is
// warned about and answered with "no hit"; an infinite maximum distance is fine
// and means the whole world.
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    /// Every layer but "Ignore Raycast" (layer 2): the default mask of ray casts.
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << 2)); }
    static constexpr LayerMask AllLayers() { return LayerMask::Everything(); }

    // --- Queries ---------------------------------------------------------------------
    /// The nearest hit along the ray within maxDistance, on the mask's layers.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask mask = DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether anything is hit (no details).
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, LayerMask mask = DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the ray meets (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              LayerMask mask = DefaultRaycastLayers(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider touching or inside the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius,
                                                LayerMask mask = AllLayers(),
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider on the mask's layers, in creation order, as the world holds
    /// them now (no sync needed: nothing here depends on where they are). The list
    /// stays valid until a collider comes, goes, changes its trigger flag or its
    /// layer; callers read it at once and keep no reference.
    static const std::vector<Collider*>& CollidersOnLayers(LayerMask mask,
                                                           QueryTriggerInteraction triggers =
                                                               QueryTriggerInteraction::UseGlobal);
    /// Whether any collider touches the sphere.
    static bool CheckSphere(const glm::vec3& position, float radius, LayerMask mask = AllLayers(),
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // --- World settings ------------------------------------------------------------------
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);

    /// Layer collision matrix: whether colliders on layers a and b ignore each other
    /// (no contacts, no trigger events, no pushing). Symmetric; all layers collide by default.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    /// The layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);

    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    /// Pushes moved transforms to the world now.
    static void SyncTransforms();

    // --- Stepping by hand ------------------------------------------------------------------
    /// One step of `seconds` followed by the delivery of its contact events (what
    /// the frame loop does once per fixed step).
    static void Simulate(double seconds);

    /// Gravity, the matrix and the flags back to their defaults (tests).
    static void ResetSettings();
};

} // namespace Engine
