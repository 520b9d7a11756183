/*
 * Picks the live virtual camera, works out its position, rotation and lens, and reduces target
 * groups to a point, box or sphere to frame. The brain calls PickLive and then UpdateCameraState,
 * which settles the position first, aims from that position, and sets the lens last, since the
 * framing depends on both. The result is kept as the start of the next update's damping. Groups
 * pass their weighted members through Collect, which the box and the sphere build on. The lists of
 * enabled cameras and groups and the activation counter are program-wide.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {

constexpr std::pair<CameraBody, const char*> kBodies[] = {
    {CameraBody::DoNothing, "DoNothing"},
    {CameraBody::Transposer, "Transposer"},
    {CameraBody::OrbitalTransposer, "OrbitalTransposer"},
    {CameraBody::HardLockToTarget, "HardLockToTarget"},
};
constexpr std::pair<CameraAim, const char*> kAims[] = {
    {CameraAim::DoNothing, "DoNothing"},
    {CameraAim::Composer, "Composer"},
    {CameraAim::GroupComposer, "GroupComposer"},
    {CameraAim::HardLookAt, "HardLookAt"},
    {CameraAim::SameAsFollowTarget, "SameAsFollowTarget"},
};
constexpr std::pair<BindingMode, const char*> kBindings[] = {
    {BindingMode::WorldSpace, "WorldSpace"},
    {BindingMode::LockToTarget, "LockToTarget"},
    {BindingMode::LockToTargetWithWorldUp, "LockToTargetWithWorldUp"},
};
constexpr std::pair<GroupPositionMode, const char*> kGroupModes[] = {
    {GroupPositionMode::GroupCenter, "GroupCenter"},
    {GroupPositionMode::GroupAverage, "GroupAverage"},
};

std::vector<VirtualCamera*>& Cameras() {
    static std::vector<VirtualCamera*> list;
    return list;
}
std::vector<CameraTargetGroup*>& Groups() {
    static std::vector<CameraTargetGroup*> list;
    return list;
}
// Raised on each enable and stamped on the camera, so a larger stamp means enabled later.
uint64_t g_activation = 0;

/// Share of the remaining gap closed in dt when `damping` seconds close 99% of it.
float DampShare(float damping, float dt) {
    // Zero, negative or NaN damping closes the whole gap at once and keeps the division below from
    // a zero divisor.
    if (!(damping > 0.0f) || !(dt > 0.0f)) return 1.0f;
    // The exponential makes the result independent of the frame rate: with 1 s of damping, one
    // step of 0.5 s closes 90%, and two of them leave 0.1 * 0.1 = 1%, the same as a single step of
    // 1 s.
    return 1.0f - std::exp(std::log(0.01f) * dt / damping);
}

// Gives the rotation that carries the follow offset into world space.
glm::quat Binding(BindingMode mode, const glm::quat& rotation) {
    switch (mode) {
    case BindingMode::WorldSpace: return glm::quat(1, 0, 0, 0);
    case BindingMode::LockToTarget: return rotation;
    case BindingMode::LockToTargetWithWorldUp: {
        // Flattening the forward direction keeps only the turn about the world's up, so a target
        // that pitches or rolls doesn't swing the camera with it.
        glm::vec3 f = rotation * glm::vec3(0, 0, 1);
        f.y = 0.0f;
        // A target facing straight up or down has no horizontal direction to normalize, so the
        // world axes are used.
        return glm::length(f) > 1e-6f ? LookRotation(glm::normalize(f)) : glm::quat(1, 0, 0, 0);
    }
    }
    return glm::quat(1, 0, 0, 0);
}

glm::quat Binding(BindingMode mode, const Transform* target) { return Binding(mode, target->rotation()); }

} // namespace

std::span<const std::pair<CameraBody, const char*>> CameraBodyNames() { return kBodies; }
std::span<const std::pair<CameraAim, const char*>> CameraAimNames() { return kAims; }
std::span<const std::pair<BindingMode, const char*>> BindingModeNames() { return kBindings; }
std::span<const std::pair<GroupPositionMode, const char*>> GroupPositionModeNames() { return kGroupModes; }
const char* CameraBodyName(CameraBody v) { return NameIn(kBodies, v); }
const char* CameraAimName(CameraAim v) { return NameIn(kAims, v); }
const char* BindingModeName(BindingMode v) { return NameIn(kBindings, v); }
const char* GroupPositionModeName(GroupPositionMode v) { return NameIn(kGroupModes, v); }

EVADE_REGISTER_COMPONENT(VirtualCamera, "VirtualCamera", field(&VirtualCamera::priority, "priority"),
                         field(&VirtualCamera::follow, "follow"), field(&VirtualCamera::lookAt, "lookAt"),
                         field(&VirtualCamera::fieldOfView, "fieldOfView"),
                         field(&VirtualCamera::nearClipPlane, "nearClipPlane"),
                         field(&VirtualCamera::farClipPlane, "farClipPlane"),
                         field(&VirtualCamera::body, "body", CameraBodyNames()),
                         field(&VirtualCamera::bindingMode, "bindingMode", BindingModeNames()),
                         field(&VirtualCamera::followOffset, "followOffset"),
                         field(&VirtualCamera::positionDamping, "positionDamping"),
                         field(&VirtualCamera::orbitValue, "orbitValue"),
                         field(&VirtualCamera::orbitInputAxisValue, "orbitInputAxisValue"),
                         field(&VirtualCamera::orbitMaxSpeed, "orbitMaxSpeed"),
                         field(&VirtualCamera::aim, "aim", CameraAimNames()),
                         field(&VirtualCamera::trackedObjectOffset, "trackedObjectOffset"),
                         field(&VirtualCamera::rotationDamping, "rotationDamping"),
                         field(&VirtualCamera::groupFramingSize, "groupFramingSize"),
                         field(&VirtualCamera::minimumFieldOfView, "minimumFieldOfView"),
                         field(&VirtualCamera::maximumFieldOfView, "maximumFieldOfView"),
                         field(&VirtualCamera::cutIn, "cutIn"),
                         field(&VirtualCamera::keepInView, "keepInView"))

EVADE_REGISTER_COMPONENT(CameraTargetGroup, "CameraTargetGroup",
                         field(&CameraTargetGroup::positionMode, "positionMode", GroupPositionModeNames()))

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    // A t outside 0..1 would extrapolate, which could push the lens or the clip planes past both
    // ends.
    t = std::clamp(t, 0.0f, 1.0f);
    CameraState s;
    s.position = glm::mix(a.position, b.position, t);
    s.rotation = glm::slerp(a.rotation, b.rotation, t);
    s.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
    s.nearClipPlane = a.nearClipPlane + (b.nearClipPlane - a.nearClipPlane) * t;
    s.farClipPlane = a.farClipPlane + (b.farClipPlane - a.farClipPlane) * t;
    return s;
}

// --- Virtual camera ----------------------------------------------------------------------------

void VirtualCamera::OnEnable() {
    activation_ = ++g_activation;
    auto& list = Cameras();
    // Removing before adding moves the camera to the end of the list without a duplicate, keeping
    // the list in enabling order.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    // The state dates from before the camera was disabled; damping from it would make the camera
    // glide in from an old place.
    hasState_ = false;
    CameraSystem::Get();
}

void VirtualCamera::OnDisable() {
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<VirtualCamera*>& VirtualCamera::Active() { return Cameras(); }

VirtualCamera* VirtualCamera::PickLive() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : Cameras()) {
        if (c->IsDestroyed()) continue;
        // With priorities 10, 20 and 20, one of the two 20s wins, namely the one with the larger
        // activation stamp. The result is null when no camera is enabled.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activation_ > best->activation_))
            best = c;
    }
    return best;
}

// Answers from what the brains picked in their last update, so a camera whose priority was just
// raised isn't live until a brain has run again.
bool VirtualCamera::IsLive() const {
    for (CameraBrain* b : CameraBrain::Active())
        if (b->ActiveVirtualCamera() == this) return true;
    return false;
}

void VirtualCamera::UpdateCameraState(float dt) {
    Transform* t = transform();
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    if (body == CameraBody::OrbitalTransposer) {
        float v = orbitValue + orbitInputAxisValue * orbitMaxSpeed * dt;
        // Wraps the angle into one turn: 170 degrees plus 300 per second for 0.1 s is 200, which
        // becomes 200 - 360 = -160. Exactly 180 becomes -180. A value that isn't finite is dropped
        // and the old angle stays.
        if (std::isfinite(v)) orbitValue = v - 360.0f * std::floor((v + 180.0f) / 360.0f);   // -180..180
    }

    glm::vec3 position = t->position();
    const Transform* followT = follow.Get();
    // Without a follow target the body has no effect and the camera stays where its own transform
    // is.
    if (followT) {
        glm::vec3 wanted = position;
        // The heading replaces only the rotation the offset is bound to; the position, and the up
        // axis of an orbit, still come from the follow target.
        const glm::quat bound = heading ? Binding(bindingMode, glm::normalize(*heading)) : Binding(bindingMode, followT);
        switch (body) {
        case CameraBody::DoNothing: break;
        case CameraBody::Transposer: wanted = followT->position() + bound * followOffset; break;
        case CameraBody::OrbitalTransposer:
            // The offset goes into world space first and is then swung about the target's up axis,
            // so an orbit value of 0 gives the same place as Transposer.
            wanted = followT->position() + AngleAxis(orbitValue, followT->up()) * (bound * followOffset);
            break;
        case CameraBody::HardLockToTarget: wanted = followT->position(); break;
        }
        // Damping runs from the stored state of the last update. Without one, after an enable or
        // InvalidateState, the camera goes straight to the wanted place.
        position = hasState_ ? glm::mix(state_.position, wanted, DampShare(positionDamping, dt)) : wanted;
    }

    glm::quat rotation = t->rotation();
    float fov = fieldOfView;
    const Transform* lookT = lookAt.Get();
    // Copies the rotation without damping. If there is no follow target, the camera keeps the
    // rotation of its transform.
    if (aim == CameraAim::SameAsFollowTarget && followT) {
        rotation = followT->rotation();
    } else if (lookT && aim != CameraAim::DoNothing && aim != CameraAim::SameAsFollowTarget) {
        glm::vec3 target = lookT->position() + trackedObjectOffset;
        float radius = 0.0f;
        // Stays null for the other aims, which therefore leave the lens alone even when the
        // look-at object is a group.
        auto* group = aim == CameraAim::GroupComposer ? lookT->GetComponent<CameraTargetGroup>() : nullptr;
        if (group && !group->IsEmpty()) {
            group->BoundingSphere(target, radius);
            // BoundingSphere has overwritten the target with the group's centre, so the offset has
            // to be added again.
            target += trackedObjectOffset;
        }
        glm::vec3 dir = target - position;
        float distance = glm::length(dir);
        // A camera sitting on its target has no direction to look in, and the division below would
        // give NaN; the transform's rotation is kept instead.
        if (distance > 1e-6f) {
            glm::quat wanted = LookRotation(dir / distance);
            bool damp = aim != CameraAim::HardLookAt && hasState_;
            rotation = damp ? glm::slerp(state_.rotation, wanted, DampShare(rotationDamping, dt)) : wanted;
            if (group && radius > 0.0f) {
                // Widen (or narrow) the lens so that the group's sphere fills the framing share
                // of the narrower side of the picture: the lens angle is vertical, and on a
                // portrait screen a group framed by its height alone is cut off at the sides.
                float framing = std::clamp(groupFramingSize, 0.01f, 1.0f);
                const Camera* output = Camera::main();
                const float aspect = output ? output->aspect()
                                            : static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
                // A sphere of radius 2 at distance 10 with a framing of 0.8 gives 2 / 8 = 0.25, a
                // lens of about 28 degrees. On a portrait screen of aspect 0.5 the tangent doubles
                // to 0.5, about 53 degrees.
                float halfTan = radius / (framing * distance);
                if (aspect > 0.0f && aspect < 1.0f) halfTan /= aspect;
                float wantedFov = glm::degrees(2.0f * std::atan(halfTan));
                // std::clamp needs its lower bound first; sorting the two limits keeps the call
                // valid when they are set the wrong way round.
                fov = std::clamp(wantedFov, std::min(minimumFieldOfView, maximumFieldOfView),
                                 std::max(minimumFieldOfView, maximumFieldOfView));
            }
        }
    }

    // This step only widens, so a lens already at the maximum skips it. The test also guarantees
    // that the clamp below gets its bounds in order.
    if (const CameraTargetGroup* keep = keepInView.Get(); keep && fov < maximumFieldOfView) {
        // The widest member, as a tangent of the vertical half angle (a portrait
        // screen's width is the narrower side: a member off to the side counts
        // divided by the aspect).
        const Camera* output = Camera::main();
        const float aspect = output ? output->aspect()
                                    : static_cast<float>(Screen::width()) / std::max(1, Screen::height());
        // Turns world offsets into the camera's own axes, using the rotation just computed for
        // this frame rather than the one last shown.
        const glm::quat inverse = glm::inverse(glm::normalize(rotation));
        float needed = 0.0f;
        for (const CameraTargetGroup::Target& m : keep->targets) {
            const Transform* member = m.target.Get();
            if (!member || !(m.weight > 0.0f)) continue;
            const glm::vec3 local = inverse * (member->position() - position);
            const float ahead = local.z;   // the view looks down its +z
            if (ahead < 0.1f) continue;     // behind the lens: no lens angle brings it in
            const float side = aspect > 0.0f ? std::abs(local.x) / aspect : std::abs(local.x);
            needed = std::max(needed, std::max(side, std::abs(local.y)) / ahead);
        }
        const float framing = std::clamp(groupFramingSize, 0.01f, 1.0f);
        const float wanted = glm::degrees(2.0f * std::atan(needed / framing));
        // A member 3 to the side, 1 up and 10 ahead at aspect 2 needs a tangent of 0.15; a framing
        // of 0.8 raises it to 0.1875, about 21 degrees. A 20 degree lens widens to that, and a 40
        // degree one stays. With no member ahead, wanted is 0 and the lens is unchanged.
        fov = std::clamp(wanted, fov, maximumFieldOfView);
    }

    state_.position = position;
    state_.rotation = glm::normalize(rotation);
    // Keeps the angle strictly between 0 and 180 degrees, where a perspective lens is defined; a
    // value that isn't finite falls back to 60.
    state_.fieldOfView = std::isfinite(fov) ? std::clamp(fov, 0.01f, 179.0f) : 60.0f;
    state_.nearClipPlane = nearClipPlane;
    state_.farClipPlane = farClipPlane;
    hasState_ = true;
    // Moving the transform as well lets the next update start from this placement wherever the
    // body or aim leaves it alone.
    t->SetPositionAndRotation(state_.position, state_.rotation);
}

// --- Target group ------------------------------------------------------------------------------

void CameraTargetGroup::OnEnable() {
    auto& list = Groups();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    CameraSystem::Get();
}

void CameraTargetGroup::OnDisable() {
    auto& list = Groups();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<CameraTargetGroup*>& CameraTargetGroup::Active() { return Groups(); }

void CameraTargetGroup::AddMember(Transform* t, float weight, float radius) {
    // Adding a transform that is already a member changes nothing, so its first weight and radius
    // stay.
    if (!t || FindMember(t) >= 0) return;
    targets.push_back(Target{Ref<Transform>(t), weight, radius});
}

void CameraTargetGroup::RemoveMember(Transform* t) {
    int i = FindMember(t);
    if (i >= 0) targets.erase(targets.begin() + i);
}

// A null argument matches the first entry whose target resolves to null, which is why AddMember
// tests for null before searching.
int CameraTargetGroup::FindMember(const Transform* t) const {
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].target.Get() == t) return static_cast<int>(i);
    return -1;
}

bool CameraTargetGroup::IsEmpty() const {
    // The weight floor is the same as in Collect, so both agree on which members count.
    for (auto& m : targets)
        if (m.target && m.weight > 1e-4f) return false;
    return true;
}

// Works in two passes, because the pull towards the average needs the final average and the
// heaviest weight. Take members at x = 0 with weight 1 and at x = 10 with weight 0.5 and radius 2:
// the average is 5 / 1.5 = 3.33, the first stays at 0, and the second moves halfway to 6.67 with
// its radius halved to 1.
bool CameraTargetGroup::Collect(glm::vec3& average, std::vector<std::pair<glm::vec3, float>>& points) const {
    points.clear();
    float sum = 0.0f, heaviest = 0.0f;
    glm::vec3 weighted(0.0f);
    for (auto& m : targets) {
        const Transform* t = m.target.Get();
        if (!t || !(m.weight > 1e-4f)) continue;
        weighted += t->position() * m.weight;
        sum += m.weight;
        heaviest = std::max(heaviest, m.weight);
    }
    // No member counted, so the divisions by sum and heaviest are never reached; average is left
    // unset and points is empty.
    if (sum <= 0.0f) return false;
    average = weighted / sum;
    for (auto& m : targets) {
        const Transform* t = m.target.Get();
        if (!t || !(m.weight > 1e-4f)) continue;
        float w = m.weight / heaviest;
        // A negative radius counts as zero, so that it can't shrink the box or the sphere.
        points.emplace_back(glm::mix(average, t->position(), w), std::max(0.0f, m.radius) * w);
    }
    return true;
}

Bounds CameraTargetGroup::BoundingBox() const {
    glm::vec3 average;
    std::vector<std::pair<glm::vec3, float>> points;
    Bounds b;
    b.center = transform()->position();
    if (!Collect(average, points)) return b;
    // Starting inside out lets the first point set both corners.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (auto& [p, r] : points) {
        lo = glm::min(lo, p - glm::vec3(r));
        hi = glm::max(hi, p + glm::vec3(r));
    }
    // For the two points in the Collect example, the box runs from x = 0 to 7.67, so its centre is
    // 3.83, not the average of 3.33.
    b.center = (lo + hi) * 0.5f;
    b.extents = (hi - lo) * 0.5f;
    return b;
}

// Without usable members the result is the group's own position with radius 0, which the group
// composer takes as nothing to fit the lens to.
void CameraTargetGroup::BoundingSphere(glm::vec3& center, float& radius) const {
    glm::vec3 average;
    std::vector<std::pair<glm::vec3, float>> points;
    center = transform()->position();
    radius = 0.0f;
    if (!Collect(average, points)) return;
    center = positionMode == GroupPositionMode::GroupAverage ? average : BoundingBox().center;
    // The sphere must reach the far edge of the farthest member from the chosen centre. In the
    // same example the radius is 3.83 around the box centre but 4.33 around the average.
    for (auto& [p, r] : points) radius = std::max(radius, glm::length(p - center) + r);
}

void CameraTargetGroup::DoUpdate() {
    // An empty group stays where it is, so a camera looking at it holds its aim when the last
    // member goes.
    if (IsEmpty()) return;
    glm::vec3 center;
    float radius;
    BoundingSphere(center, radius);
    transform()->SetPosition(center);
}

} // namespace Engine
