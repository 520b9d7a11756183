#pragma once
// Keyframed clips. A clip animates transforms by name: local rotations relative
// to each transform's rest rotation, and optionally offsets from its rest
// position (the hips drop when crouching). A separate root track carries the
// character's own translation for root motion, and events fire at clip times.
//
// Clips live in banks: one JSON file with a pose library and clips keyed by
// whole-body poses, so a clip reads as "Stand, then Crouch, then Stand".
//
//   {
//     "rig": "Rigs/Humanoid",              optional: bone names are checked against it
//     "include": ["Animations/Poses"],     optional: banks whose poses this one uses
//     "poses": {
//       "Stand":  { "LeftUpperArm": [0, 0, -8], "RightUpperArm": [0, 0, 8] },
//       "Crouch": { "base": "Stand", "Hips": { "r": [10, 0, 0], "p": [0, -0.35, 0] } },
//       "LeanRight": { "mirrorOf": "LeanLeft" }
//     },
//     "clips": {
//       "Duck": {
//         "length": 1.2, "loop": false, "interpolation": "smooth",
//         "keys": [ {"t": 0, "pose": "Stand"}, {"t": 0.4, "pose": "Crouch", "bones": {"Head": [5, 0, 0]}} ],
//         "root": [ {"t": 0, "p": [0, 0, 0]}, {"t": 1.2, "p": [0, 0, 0.5]} ],
//         "events": [ {"t": 0.6, "name": "ShootThrow"} ]
//       },
//       "DuckLeft": { "mirrorOf": "Duck" }
//     }
//   }
//
// Rotations are Euler degrees in the transform's convention (Z, then X, then Y).
// A bone that a key does not mention is at rest at that key. A mirrored pose or
// clip swaps Left and Right bones and reflects across the character's YZ plane.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AssetJson.h"

namespace Engine {

struct QuatKey {
    float time = 0;
    glm::quat value{1, 0, 0, 0};
};
struct Vec3Key {
    float time = 0;
    glm::vec3 value{0};
};

struct ClipTrack {
    std::string target;                 ///< name of the animated transform
    std::vector<QuatKey> rotation;      ///< relative to the target's rest rotation
    std::vector<Vec3Key> position;      ///< offset from the target's rest position; empty when not animated
};

struct AnimationEvent {
    float time = 0;                     ///< seconds into the clip
    std::string name;                   ///< message sent to the behaviours of the animator's object
    std::string stringParameter;
    float floatParameter = 0;
};

enum class ClipInterpolation { Linear, Smooth };
/// "linear", "smooth".
const char* ClipInterpolationName(ClipInterpolation value);
std::optional<ClipInterpolation> ClipInterpolationFromName(std::string_view name);

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;                ///< seconds, > 0
    bool loop = false;
    ClipInterpolation interpolation = ClipInterpolation::Smooth;
    std::vector<ClipTrack> tracks;
    std::vector<Vec3Key> root;          ///< character translation in its own space; empty: no root motion
    std::vector<AnimationEvent> events; ///< sorted by time

    /// Rotation of a track at time t (seconds; wrapped when looping, clamped otherwise).
    /// `loop` lets a state loop a clip that does not, or hold one that does.
    glm::quat SampleRotation(const ClipTrack& track, float t, bool loop) const;
    glm::vec3 SamplePosition(const ClipTrack& track, float t, bool loop) const;
    glm::quat SampleRotation(const ClipTrack& track, float t) const { return SampleRotation(track, t, loop); }
    glm::vec3 SamplePosition(const ClipTrack& track, float t) const { return SamplePosition(track, t, loop); }
    /// Root translation at t in [0, length] (never wrapped: the root track accumulates).
    glm::vec3 SampleRoot(float t) const;
    const ClipTrack* FindTrack(const std::string& target) const;
};

/// One bone of a pose: rotation relative to rest, optional offset from the rest position.
struct PoseBone {
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 offset{0};
    bool hasOffset = false;
};
using Pose = std::map<std::string, PoseBone>;

/// Mirror image of a pose across the character's YZ plane (Left and Right swapped).
Pose MirrorPose(const Pose& pose);
/// "LeftHand" -> "RightHand" and back; other names unchanged.
std::string MirrorName(const std::string& name);

class ClipBank {
public:
    /// The bank at data/resources/<resourcePath>.json, loaded once and shared.
    /// Throws AssetError naming the file and the JSON path of the fault.
    static std::shared_ptr<const ClipBank> Load(const std::string& resourcePath);
    /// Parses a bank from JSON (`label` names it in messages). Throws AssetError.
    static std::shared_ptr<const ClipBank> FromJson(const nlohmann::json& json, const std::string& label);
    /// Forgets every loaded bank (tests that edit content).
    static void ClearCache();

    const std::string& Label() const { return label_; }
    const AnimationClip* Find(const std::string& name) const;
    const Pose* FindPose(const std::string& name) const;
    const std::map<std::string, std::shared_ptr<const AnimationClip>>& Clips() const { return clips_; }

private:
    std::string label_;
    std::vector<std::shared_ptr<const ClipBank>> includes_;
    std::map<std::string, Pose> poses_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    friend class ClipBankParser;
};

} // namespace Engine
