/*
 * Keeps a tree of local poses and derives world poses from them on demand. Setters write local
 * values, stamp a version and mark the subtree dirty; reads of the world matrix, position or
 * rotation go through UpdateWorld, which brings the ancestors up to date first. World-space
 * setters convert through the parent, so the local values stay the only source. The cache is
 * filled inside const methods, so a read may write to this transform and its ancestors. Angles are
 * degrees at the interface, and forward is +Z.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {
constexpr float kDeg = 57.29578f;
constexpr float kRad = 1.0f / 57.29578f;

// Corrects by one turn only, which is enough for the -180..180 that asin and atan2 give. The last
// test catches rounding: -0.000001 + 360 is exactly 360 in a float and must become 0.
float Wrap360(float d) {
    if (d >= 360.0f) d -= 360.0f;
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d = 0.0f;
    return d;
}
} // namespace

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kRad, axis / len);
}

glm::quat EulerDegrees(const glm::vec3& d) {
    // Z first, then X, then Y.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
    float sx = 2.0f * (q.w * q.x - q.z * q.y);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = std::atan2(2.0f * q.w * q.y + 2.0f * q.z * q.x, 1.0f - 2.0f * (q.y * q.y + q.x * q.x));
    float z = std::atan2(2.0f * q.w * q.z + 2.0f * q.x * q.y, 1.0f - 2.0f * (q.z * q.z + q.x * q.x));
    // The x angle comes from asin, so it lies within 90 degrees of level: a tilt of -30 is
    // reported as 330.
    return {Wrap360(x * kDeg), Wrap360(y * kDeg), Wrap360(z * kDeg)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-9f) return glm::quat(1, 0, 0, 0);
    glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking along the up axis: any right vector perpendicular to it will do.
        x = glm::cross(std::abs(z.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1), z);
    }
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    // The columns are where the X, Y and Z axes end up. They must be perpendicular unit vectors
    // for quat_cast to give a rotation, hence the normalised x and the y rebuilt from z and x
    // instead of taken from up.
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    float a = glm::length(from), b = glm::length(to);
    if (a < 1e-9f || b < 1e-9f) return glm::quat(1, 0, 0, 0);
    // glm::rotation expects unit vectors, so both are divided by their lengths, already known not
    // to be near zero.
    return glm::rotation(from / a, to / b);
}

float QuatAngle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; the cap at 1
    // keeps acos in its domain. Near 1 acos magnifies rounding, so angles below about 0.16 degrees
    // read as exactly 0.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kDeg;
}

// --- Local ------------------------------------------------------------------

void Transform::SetLocalPosition(const glm::vec3& p) { localPosition_ = p; MarkDirty(); }
// Normalising here keeps rounding errors from building up when rotations are multiplied again and
// again.
void Transform::SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(const glm::vec3& s) { localScale_ = s; MarkDirty(); }
glm::vec3 Transform::localEulerAngles() const { return ToEulerDegrees(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerDegrees(d)); }

namespace {
// One counter for every transform: a change stamps the changed transform with a
// new value, and a descendant takes its parent's stamp when it is next brought
// up to date, so a version read always reflects the ancestors' changes too.
uint64_t g_transformChanges = 0;
}

void Transform::MarkDirty() {
    // Stamped before the walk and even when already dirty, since MarkSubtreeDirty may return at
    // once. Descendants are not stamped here; they pick up the value in UpdateWorld.
    version_ = ++g_transformChanges;
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    // A dirty transform's whole subtree is dirty already (only an update clears
    // the flag, and it clears the ancestors first): nothing more to walk.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkSubtreeDirty();
}

uint64_t Transform::ChangeCount() { return g_transformChanges; }

uint64_t Transform::Version() const {
    UpdateWorld();
    return version_;
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Translation * rotation * scale written out: the rotation's columns scaled, the
    // position as the last column (three full matrix products cost more than the rest).
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    if (parent_) {
        parent_->UpdateWorld();
        // The larger stamp wins, because either side may have changed last: parent 7 and child 5
        // give 7, while parent 7 and child 9 stay at 9.
        version_ = std::max(version_, parent_->version_);
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

// --- World ------------------------------------------------------------------

const glm::mat4& Transform::localToWorldMatrix() const { UpdateWorld(); return world_; }
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
glm::vec3 Transform::position() const { UpdateWorld(); return glm::vec3(world_[3]); }
glm::quat Transform::rotation() const { UpdateWorld(); return worldRotation_; }

// Multiplies the scales axis by axis up to the root and ignores rotations, so under a rotated
// parent with uneven scale it only approximates what the matrix does.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
    // Needs a parent matrix that can be inverted, so no ancestor may have a zero scale on an axis.
    if (parent_) SetLocalPosition(glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f)));
    else SetLocalPosition(p);
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    if (parent_) SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else SetLocalRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerDegrees(d)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // Both local values first, then one walk of the children to mark them dirty.
    if (parent_) {
        localPosition_ = glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f));
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(const glm::vec3& dir) { SetRotation(LookRotation(dir, {0, 1, 0})); }
void Transform::SetUp(const glm::vec3& dir) { SetRotation(FromToRotation({0, 1, 0}, dir)); }

// Points take scale, rotation and position; vectors take scale and rotation; directions take
// rotation alone. For an unrotated object at (5, 0, 0) with scale 2, (1, 0, 0) becomes (7, 0, 0)
// as a point, (2, 0, 0) as a vector and stays (1, 0, 0) as a direction.
glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::TransformVector(const glm::vec3& v) const { return glm::mat3(localToWorldMatrix()) * v; }
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::inverse(glm::mat3(localToWorldMatrix())) * v;
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length is in world units either way.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    glm::quat r = EulerDegrees(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat r = AngleAxis(degrees, axis);
    // Swings the offset from the point: at (2, 0, 0), 90 degrees about Y through the origin leads
    // to (0, 0, -2). The next line turns the object by the same amount, so it keeps facing the
    // point as before.
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-9f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) { LookAt(target.position(), worldUp); }

// --- Hierarchy ----------------------------------------------------------------

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Looks at direct children only, one path segment per level. When siblings share a name,
// "Arm/Hand" goes on to the next Arm if the first has no Hand.
Transform* Transform::Find(const std::string& nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    std::string head = nameOrPath.substr(0, slash);
    for (Transform* c : children_) {
        if (c->IsDestroyed() || c->gameObject()->name() != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* deeper = c->Find(nameOrPath.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // The index counts positions after this transform is taken out: in A, B, C, moving A to 2
    // gives B, C, A. SetAsLastSibling passes 3 there and relies on the clamp to bring it down to
    // 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

// A transform counts as a child of itself, which is how SetParent also refuses to make one its own
// parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        LogError("Transform: cannot parent '" + gameObject()->name() + "' under its own descendant");
        return;
    }
    if (newParent && newParent->gameObject()->IsPrototype() != gameObject()->IsPrototype()) {
        LogError("Transform: cannot mix template and scene objects when parenting '" + gameObject()->name() + "'");
        return;
    }
    // The world pose must be read before the links change. Reading it also clears the dirty flag,
    // so the MarkDirty at the end really walks the descendants.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();

    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    ++hierarchyChanges_;

    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(wp, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            glm::vec3 ps = parent_->lossyScale();
            // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. On an
            // axis where the parent's scale is 0, the world scale is kept to avoid dividing by
            // zero.
            localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                    ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed in both cases: with the local values kept, the world pose follows the new parent.
    MarkDirty();
    World::Get().ParentChanged(gameObject());
}

} // namespace Engine
