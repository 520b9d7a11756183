#pragma once
// Placing and turning transforms, finding tagged descendants, and the world
// geometry of capsules. Null transforms and objects are ignored (a getter then
// gives identity, an empty list or the origin), so a missing scene reference
// never crashes a frame.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Tolvar::Utils {

/// A capsule as its collider describes it, in the local space of its transform:
/// centre, radius, total height and the axis it lies along (0 = X, 1 = Y, 2 = Z).
struct CapsuleShape {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

/// The centres of a capsule's two end spheres and its radius, in world space.
struct WorldCapsule {
    glm::vec3 point0{0.0f};
    glm::vec3 point1{0.0f};
    float radius = 0.0f;
};

namespace TransformExtensions {

void ResetLocal(Engine::Transform* transform);
void ResetLocalPosition(Engine::Transform* transform);
void ResetScale(Engine::Transform* transform);
void AddWorldX(Engine::Transform* transform, float x);
void AddWorldY(Engine::Transform* transform, float y);

/// Descendants whose tag is `tag`, depth first in child order (the parent itself
/// is not tested); inactive ones included.
std::vector<Engine::GameObject*> FindObjectsWithTag(const Engine::Transform* parent, const std::string& tag);
std::vector<Engine::Transform*> FindTransformsWithTag(const Engine::Transform* parent, const std::string& tag);

/// Turns `self` to look at the object (the engine's look-at, world up).
void LookAt(Engine::Transform* self, const Engine::GameObject* target);

/// The rotation looking from `self` along target - position of self.
glm::quat GetLookAtRotation(const Engine::Transform* self, const glm::vec3& target);
glm::quat GetLookAtRotation(const Engine::Transform* self, const Engine::Transform* target);
glm::quat GetLookAtRotation(const Engine::Transform* self, const Engine::GameObject* target);
/// The same turned about the vertical axis only (Euler X and Z set to 0).
glm::quat GetLookAtRotationWithY(const Engine::Transform* self, const glm::vec3& target);
glm::quat GetLookAtRotationWithY(const Engine::Transform* self, const Engine::Transform* target);
glm::quat GetLookAtRotationWithY(const Engine::Transform* self, const Engine::GameObject* target);

void LookTowards(Engine::Transform* self, const glm::vec3& target);
void LookTowards(Engine::Transform* self, const Engine::Transform* target);
void LookTowards(Engine::Transform* self, const Engine::GameObject* target);
/// Turns `self` about the vertical axis only, towards the target, plus
/// `withYRotation` degrees of yaw.
void LookTowardsWithY(Engine::Transform* self, const glm::vec3& target, float withYRotation = 0.0f);
void LookTowardsWithY(Engine::Transform* self, const Engine::Transform* target, float withYRotation = 0.0f);
void LookTowardsWithY(Engine::Transform* self, const Engine::GameObject* target, float withYRotation = 0.0f);

/// The rotation looking from the target through `self` and on (position of self - target).
glm::quat GetLookAwayFromRotation(const Engine::Transform* self, const glm::vec3& target);
glm::quat GetLookAwayFromRotation(const Engine::Transform* self, const Engine::Transform* target);
glm::quat GetLookAwayFromRotation(const Engine::Transform* self, const Engine::GameObject* target);
void LookAwayFrom(Engine::Transform* self, const glm::vec3& target);
void LookAwayFrom(Engine::Transform* self, const Engine::Transform* target);
void LookAwayFrom(Engine::Transform* self, const Engine::GameObject* target);

/// The end-sphere centres and radius of a capsule on `transform` in world space,
/// using the transform's world (lossy) scale. A capsule shorter than its
/// diameter is a sphere: both points are its centre.
WorldCapsule ToWorldSpaceCapsule(const Engine::Transform* transform, const CapsuleShape& capsule);

glm::vec3 AbsVec3(const glm::vec3& v);

} // namespace TransformExtensions

namespace SceneObjectExtensions {

/// Sets the layer of `parent`, and with includeChildren of every descendant
/// (inactive ones too).
void SetLayer(Engine::GameObject* parent, int layer, bool includeChildren);

} // namespace SceneObjectExtensions

} // namespace Tolvar::Utils
