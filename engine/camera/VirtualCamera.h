#pragma once
// Virtual cameras: placements the game switches between, of which one is live
// at a time and copied to the main camera by its CameraBrain.
//
// The live camera is the enabled one (on an active object) with the highest
// priority; between equals, the one enabled last. So switching cameras is
// showing one and hiding the others, or raising a priority.
//
// Each update the live camera places itself: its body positions it (nothing,
// an offset from the follow target, an orbit around it, or on it) and its aim
// turns it (nothing, towards the look-at target, or as the follow target). A
// look-at target that is a CameraTargetGroup is framed by the group composer,
// which also widens the field of view to fit the group.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Transform;
class CameraTargetGroup;

enum class CameraBody : uint8_t { DoNothing = 0, Transposer = 1, OrbitalTransposer = 2, HardLockToTarget = 3 };
enum class CameraAim : uint8_t { DoNothing = 0, Composer = 1, GroupComposer = 2, HardLookAt = 3, SameAsFollowTarget = 4 };
/// The frame the follow offset is in.
enum class BindingMode : uint8_t { WorldSpace = 0, LockToTarget = 1, LockToTargetWithWorldUp = 2 };
enum class GroupPositionMode : uint8_t { GroupCenter = 0, GroupAverage = 1 };

std::span<const std::pair<CameraBody, const char*>> CameraBodyNames();
std::span<const std::pair<CameraAim, const char*>> CameraAimNames();
std::span<const std::pair<BindingMode, const char*>> BindingModeNames();
std::span<const std::pair<GroupPositionMode, const char*>> GroupPositionModeNames();
const char* CameraBodyName(CameraBody v);
const char* CameraAimName(CameraAim v);
const char* BindingModeName(BindingMode v);
const char* GroupPositionModeName(GroupPositionMode v);

/// Where a camera is and how it sees.
struct CameraState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
};
/// A blend of two states (t = 0 is a, 1 is b).
CameraState Lerp(const CameraState& a, const CameraState& b, float t);

class VirtualCamera final : public Behaviour {
public:
    const char* TypeName() const override { return "VirtualCamera"; }

    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;

    // Lens.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // Body.
    CameraBody body = CameraBody::DoNothing;
    BindingMode bindingMode = BindingMode::LockToTargetWithWorldUp;
    glm::vec3 followOffset{0.0f, 0.0f, -10.0f};
    /// Seconds to close most of the gap to the wanted position (0: at once).
    float positionDamping = 0.0f;
    /// The orbital body's horizontal axis: degrees about the follow target's up,
    /// driven by the input value (-1..1) times the maximum speed (degrees per second).
    float orbitValue = 0.0f;
    float orbitInputAxisValue = 0.0f;
    float orbitMaxSpeed = 300.0f;

    // Aim.
    CameraAim aim = CameraAim::DoNothing;
    /// Added to the look-at target's position.
    glm::vec3 trackedObjectOffset{0.0f};
    float rotationDamping = 0.0f;
    /// Group composer: the part of the screen height the group fills, and the lens limits.
    float groupFramingSize = 0.8f;
    float minimumFieldOfView = 3.0f;
    float maximumFieldOfView = 60.0f;
    /// Shown at once, without the brain's blend from the camera before. A blend
    /// into a camera that frames a group starts from wherever the last camera
    /// was (behind the player's back, at a shoulder) and shows that, not the group.
    bool cutIn = false;
    /// Members of this group stay in the picture whatever the aim: the lens widens
    /// (up to the maximum field of view) until every one of them lies inside the
    /// framing share of the screen. The dodge camera keeps the shooters in view so
    /// that every bullet's path shows from its muzzle.
    Ref<CameraTargetGroup> keepInView;
    /// While set, the body binds its offset to this heading instead of the follow
    /// target's rotation: a target that is still turning is framed as it will
    /// stand, from the first frame (the dodge camera, while the player turns to
    /// the shooters).
    std::optional<glm::quat> heading;

    /// The state of the last update.
    const CameraState& State() const { return state_; }
    /// Whether a brain shows this camera now.
    bool IsLive() const;
    /// Places the camera for `deltaTime` seconds (its brain calls this for the live
    /// camera); it moves its own transform too.
    void UpdateCameraState(float deltaTime);
    /// The next update ignores damping and jumps to the wanted placement.
    void InvalidateState() { hasState_ = false; }

    /// Enabled virtual cameras on active objects, in the order they were enabled.
    static const std::vector<VirtualCamera*>& Active();
    /// The camera that would be live now: highest priority, then enabled last.
    static VirtualCamera* PickLive();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraBrain;
    uint64_t activation_ = 0;
    CameraState state_;
    bool hasState_ = false;
};

/// A weighted set of transforms that a camera frames as one. The group's own
/// transform follows the group (its centre or its weighted average) every frame.
class CameraTargetGroup final : public Behaviour {
public:
    const char* TypeName() const override { return "CameraTargetGroup"; }

    struct Target {
        Ref<Transform> target;
        float weight = 1.0f;
        float radius = 0.0f;
    };
    std::vector<Target> targets;
    GroupPositionMode positionMode = GroupPositionMode::GroupCenter;

    void AddMember(Transform* t, float weight, float radius);
    void RemoveMember(Transform* t);
    /// Index of the member, or -1.
    int FindMember(const Transform* t) const;
    /// No member with a live target and a positive weight.
    bool IsEmpty() const;
    /// Box around the members: lighter members are drawn towards the average and shrunk.
    Bounds BoundingBox() const;
    /// Centre (by the position mode) and radius of a sphere around the members.
    void BoundingSphere(glm::vec3& center, float& radius) const;
    /// Moves the group's transform to the group's position (the camera system calls this every frame).
    void DoUpdate();

    static const std::vector<CameraTargetGroup*>& Active();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Collect(glm::vec3& average, std::vector<std::pair<glm::vec3, float>>& points) const;
};

} // namespace Engine
