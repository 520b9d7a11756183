/*
 * Helpers that reset, move, search and turn transforms, convert a capsule to world space and set
 * layers down a hierarchy. The turning functions come in families: a getter computes a rotation
 * and a setter applies it, with overloads for a point, a transform and an object. The object
 * overloads turn their target into a transform and forward, so the null rules live in the
 * transform overloads. A null self makes the setters do nothing. The variants with Y in their name
 * pass the full rotation through a step that keeps only its heading.
 */
#include "core/util/TransformExtensions.h"

#include <algorithm>
#include <cmath>

namespace Tolvar::Utils {

namespace {

// Passes null through, so a null object is handled just like a null transform by the overload that
// receives it.
const Engine::Transform* TransformOf(const Engine::GameObject* go) { return go ? go->transform() : nullptr; }

// Depth-first, with a parent's match placed before those below it. The starting transform itself
// is not tested, and the search continues beneath a match. The pick function decides what is
// stored, which lets both public searches share this walk.
template <class Out, class Pick>
void CollectTagged(const Engine::Transform* parent, const std::string& tag, std::vector<Out>& out, Pick pick) {
    for (Engine::Transform* child : parent->children()) {
        if (child->gameObject()->CompareTag(tag)) out.push_back(pick(child));
        CollectTagged(child, tag, out, pick);
    }
}

// Works through Euler angles in degrees: pitch and roll are replaced by zero and extraYaw is added
// to the heading, so a heading of 30 with an extra 90 gives 120.
glm::quat YawOnly(const glm::quat& rotation, float extraYaw) {
    glm::vec3 euler = Engine::ToEulerDegrees(rotation);
    return Engine::EulerDegrees(glm::vec3(0.0f, euler.y + extraYaw, 0.0f));
}

} // namespace

using namespace TransformExtensions;

// Scale is left as it is; ResetScale handles that. The quaternion constructor takes w first, so
// (1, 0, 0, 0) is the identity rotation.
void TransformExtensions::ResetLocal(Engine::Transform* transform) {
    if (!transform) return;
    transform->SetLocalPosition(glm::vec3(0.0f));
    transform->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void TransformExtensions::ResetLocalPosition(Engine::Transform* transform) {
    if (transform) transform->SetLocalPosition(glm::vec3(0.0f));
}

void TransformExtensions::ResetScale(Engine::Transform* transform) {
    if (transform) transform->SetLocalScale(glm::vec3(1.0f));
}

// Adds to the world position, so the shift follows the world's x axis even under a rotated parent.
void TransformExtensions::AddWorldX(Engine::Transform* transform, float x) {
    if (transform) transform->SetPosition(transform->position() + glm::vec3(x, 0, 0));
}

void TransformExtensions::AddWorldY(Engine::Transform* transform, float y) {
    if (transform) transform->SetPosition(transform->position() + glm::vec3(0, y, 0));
}

std::vector<Engine::GameObject*> TransformExtensions::FindObjectsWithTag(const Engine::Transform* parent,
                                                                          const std::string& tag) {
    std::vector<Engine::GameObject*> out;
    if (parent) CollectTagged(parent, tag, out, [](Engine::Transform* t) { return t->gameObject(); });
    return out;
}

std::vector<Engine::Transform*> TransformExtensions::FindTransformsWithTag(const Engine::Transform* parent,
                                                                            const std::string& tag) {
    std::vector<Engine::Transform*> out;
    if (parent) CollectTagged(parent, tag, out, [](Engine::Transform* t) { return t; });
    return out;
}

void TransformExtensions::LookAt(Engine::Transform* self, const Engine::GameObject* target) {
    if (self && target) self->LookAt(*target->transform());
}

glm::quat TransformExtensions::GetLookAtRotation(const Engine::Transform* self, const glm::vec3& target) {
    if (!self) return glm::quat(1, 0, 0, 0);
    return Engine::LookRotation(target - self->position());
}
glm::quat TransformExtensions::GetLookAtRotation(const Engine::Transform* self, const Engine::Transform* target) {
    if (!self) return glm::quat(1, 0, 0, 0);
    // Without a target the current rotation is returned, so applying the result turns nothing. The
    // null check on self must come first because this fallback reads it.
    return target ? GetLookAtRotation(self, target->position()) : self->rotation();
}
glm::quat TransformExtensions::GetLookAtRotation(const Engine::Transform* self, const Engine::GameObject* target) {
    return GetLookAtRotation(self, TransformOf(target));
}

glm::quat TransformExtensions::GetLookAtRotationWithY(const Engine::Transform* self, const glm::vec3& target) {
    return YawOnly(GetLookAtRotation(self, target), 0.0f);
}
glm::quat TransformExtensions::GetLookAtRotationWithY(const Engine::Transform* self,
                                                      const Engine::Transform* target) {
    // With a null target this still levels the result: the current rotation comes back and loses
    // its pitch and roll.
    return YawOnly(GetLookAtRotation(self, target), 0.0f);
}
glm::quat TransformExtensions::GetLookAtRotationWithY(const Engine::Transform* self,
                                                      const Engine::GameObject* target) {
    return GetLookAtRotationWithY(self, TransformOf(target));
}

void TransformExtensions::LookTowards(Engine::Transform* self, const glm::vec3& target) {
    if (self) self->SetRotation(GetLookAtRotation(self, target));
}
void TransformExtensions::LookTowards(Engine::Transform* self, const Engine::Transform* target) {
    // Both must exist here, so a null target leaves the transform unwritten, also when the call
    // comes through the object overload.
    if (self && target) self->SetRotation(GetLookAtRotation(self, target));
}
void TransformExtensions::LookTowards(Engine::Transform* self, const Engine::GameObject* target) {
    LookTowards(self, TransformOf(target));
}

void TransformExtensions::LookTowardsWithY(Engine::Transform* self, const glm::vec3& target, float withYRotation) {
    if (self) self->SetRotation(YawOnly(GetLookAtRotation(self, target), withYRotation));
}
void TransformExtensions::LookTowardsWithY(Engine::Transform* self, const Engine::Transform* target,
                                           float withYRotation) {
    // The target check matters more than in LookTowards: the null fallback would be the current
    // rotation, and flattening it and adding withYRotation would turn the transform.
    if (self && target) LookTowardsWithY(self, target->position(), withYRotation);
}
void TransformExtensions::LookTowardsWithY(Engine::Transform* self, const Engine::GameObject* target,
                                           float withYRotation) {
    LookTowardsWithY(self, TransformOf(target), withYRotation);
}

glm::quat TransformExtensions::GetLookAwayFromRotation(const Engine::Transform* self, const glm::vec3& target) {
    if (!self) return glm::quat(1, 0, 0, 0);
    // The difference is taken the other way round from GetLookAtRotation, so forward points from
    // the target through self.
    return Engine::LookRotation(self->position() - target);
}
glm::quat TransformExtensions::GetLookAwayFromRotation(const Engine::Transform* self,
                                                       const Engine::Transform* target) {
    if (!self) return glm::quat(1, 0, 0, 0);
    return target ? GetLookAwayFromRotation(self, target->position()) : self->rotation();
}
glm::quat TransformExtensions::GetLookAwayFromRotation(const Engine::Transform* self,
                                                       const Engine::GameObject* target) {
    return GetLookAwayFromRotation(self, TransformOf(target));
}

void TransformExtensions::LookAwayFrom(Engine::Transform* self, const glm::vec3& target) {
    if (self) self->SetRotation(GetLookAwayFromRotation(self, target));
}
void TransformExtensions::LookAwayFrom(Engine::Transform* self, const Engine::Transform* target) {
    if (self && target) self->SetRotation(GetLookAwayFromRotation(self, target));
}
void TransformExtensions::LookAwayFrom(Engine::Transform* self, const Engine::GameObject* target) {
    LookAwayFrom(self, TransformOf(target));
}

// The two points are the centres of the end spheres, not the tips. With scale (1, 2, 1), radius
// 0.5, height 2 and direction 1, the radius stays 0.5, the length becomes 4, and the points lie 4
// / 2 - 0.5 = 1.5 either side of the centre along up.
WorldCapsule TransformExtensions::ToWorldSpaceCapsule(const Engine::Transform* transform,
                                                      const CapsuleShape& capsule) {
    WorldCapsule out;
    if (!transform) return out;
    const glm::vec3 c = transform->TransformPoint(capsule.center);
    // Mirrored objects have negative scale; absolute values keep the radius and length from
    // turning negative because of it.
    const glm::vec3 s = AbsVec3(transform->lossyScale());

    float radius = 0, length = 0;
    glm::vec3 axis(0.0f);
    switch (capsule.direction) {
    case 0:
        // A capsule's cross-section stays round, so under uneven scale the larger of the two cross
        // axes sets the radius. The other directions follow the same rule.
        radius = std::max(s.y, s.z) * capsule.radius;
        length = s.x * capsule.height;
        axis = transform->right();
        break;
    case 1:
        radius = std::max(s.x, s.z) * capsule.radius;
        length = s.y * capsule.height;
        axis = transform->up();
        break;
    case 2:
        radius = std::max(s.x, s.y) * capsule.radius;
        length = s.z * capsule.height;
        axis = transform->forward();
        break;
    // Any other direction keeps radius, length and axis at zero, which collapses the capsule to
    // its centre point.
    default:
        break;
    }
    // A capsule shorter than its own diameter becomes a sphere. Length 1 with radius 1 would give
    // an offset of -0.5 and swap the points; a zero axis puts both on the centre.
    if (length < radius * 2) axis = glm::vec3(0.0f);

    const glm::vec3 offset = axis * (length / 2 - radius);
    out.point0 = c + offset;
    out.point1 = c - offset;
    out.radius = radius;
    return out;
}

glm::vec3 TransformExtensions::AbsVec3(const glm::vec3& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

void SceneObjectExtensions::SetLayer(Engine::GameObject* parent, int layer, bool includeChildren) {
    if (!parent) return;
    parent->SetLayer(layer);
    if (!includeChildren) return;
    // Passing true carries the layer down to every depth, not just to direct children.
    for (Engine::Transform* child : parent->transform()->children()) SetLayer(child->gameObject(), layer, true);
}

} // namespace Tolvar::Utils
