/*
 * Turns JSON clip banks into poses and clips, and samples those clips at a given time.
 * ClipBank::Load hands FromJson to the cache, and FromJson runs a ClipBankParser, which fills the
 * bank's includes first, then its poses, then its clips, following references between entries by
 * recursion. Whole-body keys are split there into one track per bone, with strictly increasing key
 * times. SampleRotation, SamplePosition and SampleRoot rely on that order and on a length above
 * zero, because all three find their keys through Segment.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/HumanBones.h"
#include "engine/core/Transform.h"
#include "engine/platform/NameTables.h"

namespace Engine {

using namespace AssetJson;

// --- Names ---------------------------------------------------------------------

namespace {
constexpr const char* kInterpolationNames[] = {"linear", "smooth"};
}

const char* ClipInterpolationName(ClipInterpolation value) { return NameIn(kInterpolationNames, value); }

std::optional<ClipInterpolation> ClipInterpolationFromName(std::string_view name) {
    return ValueIn<ClipInterpolation>(kInterpolationNames, name);
}

// Swaps a leading Left or Right, so LeftHand becomes RightHand. The match is case-sensitive and at
// the start of the name; a name with the side elsewhere, or with no side, comes back unchanged and
// its bone is mirrored in place.
std::string MirrorName(const std::string& name) {
    if (name.rfind("Left", 0) == 0) return "Right" + name.substr(4);
    if (name.rfind("Right", 0) == 0) return "Left" + name.substr(5);
    return name;
}

namespace {
// Reflection across the YZ plane: x flips, and rotations keep their X axis
// component while Y and Z turn the other way.
glm::quat MirrorRotation(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
glm::vec3 MirrorVector(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
} // namespace

Pose MirrorPose(const Pose& pose) {
    Pose out;
    // Writes into a fresh pose because the two sides trade places: editing in place would
    // overwrite the right arm with the left before the right had been read.
    for (const auto& [bone, value] : pose) {
        PoseBone m = value;
        m.rotation = MirrorRotation(value.rotation);
        m.offset = MirrorVector(value.offset);
        out[MirrorName(bone)] = m;
    }
    return out;
}

// --- Sampling --------------------------------------------------------------------

namespace {

// Index of the last key at or before t (keys sorted, t inside their span).
template <class Key> size_t KeyBefore(const std::vector<Key>& keys, float t) {
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

float Ease(float u, ClipInterpolation mode) {
    u = std::clamp(u, 0.0f, 1.0f);
    // Smooth has zero slope at both ends, so motion slows into and out of each key: u = 0.25 gives
    // 0.0625 * 2.5 = 0.156.
    return mode == ClipInterpolation::Smooth ? u * u * (3.0f - 2.0f * u) : u;
}

// Normalised lerp the shortest way round: the same path as a slerp at a fraction
// of the cost, and keys and blends are close enough that its uneven pace never shows.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float u) {
    if (u <= 0) return a;
    if (u >= 1) return b;
    // q and -q are the same rotation, but blending across a negative dot product would take the
    // long way round, and near -1 the sum could shrink to almost nothing before it is normalised.
    const glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1.0f - u) + bb * u);
}

// Finds the segment around t and the blend factor, wrapping from the last key to
// the first when the clip loops and its last key ends before the clip does.
template <class Key> void Segment(const std::vector<Key>& keys, float t, float length, bool loop,
                                  ClipInterpolation mode, size_t& a, size_t& b, float& u) {
    // Needs at least one key, so the samplers return early on an empty list. A result with a == b
    // means that key's value is used as it stands, without blending.
    const size_t n = keys.size();
    if (n == 1) { a = b = 0; u = 0; return; }
    if (loop) {
        // fmod keeps the sign of t, so a negative time needs one length added: -0.25 in a clip of
        // length 1 becomes 0.75. A time equal to the length wraps to 0.
        t = std::fmod(t, length);
        if (t < 0) t += length;
    }
    if (t <= keys.front().time) {
        if (loop && keys.front().time > 0) {
            // Before the first key of a loop: between the last key and the first one.
            float span = keys.front().time + (length - keys.back().time);
            a = n - 1; b = 0;
            // The gap runs over the loop's seam. With length 1 and keys at 0.2 and 0.8 the span is
            // 0.4, so t = 0.1 gives 0.3 / 0.4 = 0.75, carrying on from the branch below, where t =
            // 0.9 gives 0.25.
            u = Ease(span > 0 ? (t + length - keys.back().time) / span : 0.0f, mode);
            return;
        }
        a = b = 0; u = 0; return;
    }
    if (t >= keys.back().time) {
        if (loop && keys.back().time < length) {
            float span = keys.front().time + (length - keys.back().time);
            a = n - 1; b = 0;
            u = Ease(span > 0 ? (t - keys.back().time) / span : 0.0f, mode);
            return;
        }
        a = b = n - 1; u = 0; return;
    }
    // Here t lies strictly between the first and last key times, so KeyBefore cannot return the
    // last key and b stays in range.
    a = KeyBefore(keys, t);
    b = a + 1;
    float span = keys[b].time - keys[a].time;
    u = Ease(span > 0 ? (t - keys[a].time) / span : 0.0f, mode);
}

} // namespace

// The caller's looping flag decides whether time wraps, not the clip's own loop field. A track
// without rotation keys gives the identity.
glm::quat AnimationClip::SampleRotation(const ClipTrack& track, float t, bool looping) const {
    if (track.rotation.empty()) return glm::quat(1, 0, 0, 0);
    size_t a, b;
    float u;
    Segment(track.rotation, t, length, looping, interpolation, a, b, u);
    return a == b ? track.rotation[a].value : Slerp(track.rotation[a].value, track.rotation[b].value, u);
}

glm::vec3 AnimationClip::SamplePosition(const ClipTrack& track, float t, bool looping) const {
    // ParseClip leaves the position keys empty for a bone that no key offsets, so zero here means
    // no offset.
    if (track.position.empty()) return glm::vec3(0);
    size_t a, b;
    float u;
    Segment(track.position, t, length, looping, interpolation, a, b, u);
    return a == b ? track.position[a].value : glm::mix(track.position[a].value, track.position[b].value, u);
}

glm::vec3 AnimationClip::SampleRoot(float t) const {
    if (root.empty()) return glm::vec3(0);
    size_t a, b;
    float u;
    // Root motion is blended linearly even in a smooth clip, and it does not wrap: a time past the
    // end holds the last root key's value.
    Segment(root, std::clamp(t, 0.0f, length), length, false, ClipInterpolation::Linear, a, b, u);
    return a == b ? root[a].value : glm::mix(root[a].value, root[b].value, u);
}

// The pointer leads into the clip's own track list, so it is good only while the clip lives and
// its tracks are not changed.
const ClipTrack* AnimationClip::FindTrack(const std::string& target) const {
    for (const auto& tr : tracks)
        if (tr.target == target) return &tr;
    return nullptr;
}

// --- Loading ---------------------------------------------------------------------

class ClipBankParser {
public:
    // Holds references to both arguments, which must outlive the parser; FromJson uses it as a
    // temporary within one statement.
    ClipBankParser(ClipBank& bank, const Json& json) : bank_(bank), json_(json) {}

    void Parse() {
        JsonObject(json_, "");
        OnlyKeys(json_, {"rig", "include", "poses", "clips"}, "");
        // The rig comes before the poses and clips because CheckBone reads humanoid_ while they
        // are parsed. Without a rig entry, bone names are accepted unchecked.
        if (const Json* rig = Find(json_, "rig")) {
            std::string r = String(*rig, "/rig");
            if (r != "Rigs/Humanoid") Fail("/rig", "only \"Rigs/Humanoid\" bone names can be checked");
            humanoid_ = true;
        }
        // Includes must be loaded before any pose is resolved, since LookupPose falls back on
        // them.
        if (const Json* inc = Find(json_, "include")) {
            JsonArray(*inc, "/include");
            for (size_t i = 0; i < inc->size(); ++i) {
                std::string path = String((*inc)[i], Child("/include", i));
                try {
                    bank_.includes_.push_back(ClipBank::Load(path));
                } catch (const AssetError& e) {
                    Fail(Child("/include", i), std::string("cannot include: ") + e.what());
                }
            }
        }
        if (const Json* poses = Find(json_, "poses")) {
            JsonObject(*poses, "/poses");
            // An earlier entry may already have resolved this one through a reference; ResolvePose
            // then returns the stored result. The empty refPath means that no other entry asked
            // for it.
            for (auto it = poses->begin(); it != poses->end(); ++it) ResolvePose(it.key(), "");
        }
        if (const Json* clips = Find(json_, "clips")) {
            JsonObject(*clips, "/clips");
            for (auto it = clips->begin(); it != clips->end(); ++it) ResolveClip(it.key(), "");
        }
    }

private:
    ClipBank& bank_;
    const Json& json_;
    bool humanoid_ = false;
    std::set<std::string> posesInProgress_, clipsInProgress_;

    void CheckBone(const std::string& bone, const std::string& path) {
        if (humanoid_ && !HumanBoneFromName(bone)) Fail(path, "\"" + bone + "\" is not a bone of the humanoid rig");
    }

    PoseBone ReadPoseBone(const Json& v, const std::string& path) {
        PoseBone b;
        // A plain array is shorthand for a rotation in Euler degrees; the object form can also
        // carry an offset.
        if (v.is_array()) {
            b.rotation = EulerDegrees(Vec3(v, path));
            return b;
        }
        JsonObject(v, path);
        OnlyKeys(v, {"r", "p"}, path);
        if (const Json* r = Find(v, "r")) b.rotation = EulerDegrees(Vec3(*r, Child(path, "r")));
        // Writing "p" marks the bone as moved even when the offset is zero, and ParseClip then
        // gives it a position track.
        if (const Json* p = Find(v, "p")) { b.offset = Vec3(*p, Child(path, "p")); b.hasOffset = true; }
        return b;
    }

    // Bone members of a pose-like object (everything except the listed control keys).
    void ReadBones(const Json& obj, const std::string& path, std::initializer_list<const char*> control, Pose& out) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool isControl = false;
            for (const char* c : control)
                if (it.key() == c) isControl = true;
            if (isControl) continue;
            std::string bp = Child(path, it.key());
            CheckBone(it.key(), bp);
            // Replaces the bone whole rather than merging it: an entry with just "r" drops an
            // offset that came from the base pose.
            out[it.key()] = ReadPoseBone(it.value(), bp);
        }
    }

    // Looks among this bank's finished poses, then its unread ones, then the includes in order. A
    // pose may therefore refer to one written later, and a local pose hides an included one of the
    // same name.
    const Pose& LookupPose(const std::string& name, const std::string& path) {
        if (auto it = bank_.poses_.find(name); it != bank_.poses_.end()) return it->second;
        const Json* local = Find(json_, "poses");
        if (local && local->contains(name)) return ResolvePose(name, path);
        for (const auto& inc : bank_.includes_)
            if (const Pose* p = inc->FindPose(name)) return *p;
        Fail(path, "unknown pose \"" + name + "\"");
    }

    const Pose& ResolvePose(const std::string& name, const std::string& refPath) {
        if (auto it = bank_.poses_.find(name); it != bank_.poses_.end()) return it->second;
        const std::string path = Child("/poses", name);
        // The set holds the names now being resolved further up the recursion, so A based on B
        // based on A is caught at B's reference. A local pose cannot be based on an included pose
        // of its own name either, because LookupPose finds the local one first.
        if (posesInProgress_.count(name)) Fail(refPath.empty() ? path : refPath, "pose \"" + name + "\" refers to itself");
        posesInProgress_.insert(name);
        const Json& obj = JsonObject(json_.at("poses").at(name), path);
        Pose pose;
        const Json* base = Find(obj, "base");
        const Json* mirrorOf = Find(obj, "mirrorOf");
        if (base && mirrorOf) Fail(path, "a pose has either \"base\" or \"mirrorOf\", not both");
        if (base) pose = LookupPose(String(*base, Child(path, "base")), Child(path, "base"));
        if (mirrorOf) pose = MirrorPose(LookupPose(String(*mirrorOf, Child(path, "mirrorOf")), Child(path, "mirrorOf")));
        // The pose's own bones go in last, so they override what was inherited and are not
        // themselves mirrored.
        ReadBones(obj, path, {"base", "mirrorOf"}, pose);
        posesInProgress_.erase(name);
        return bank_.poses_[name] = std::move(pose);
    }

    std::shared_ptr<const AnimationClip> ResolveClip(const std::string& name, const std::string& refPath) {
        if (auto it = bank_.clips_.find(name); it != bank_.clips_.end()) return it->second;
        const std::string path = Child("/clips", name);
        if (clipsInProgress_.count(name)) Fail(refPath.empty() ? path : refPath, "clip \"" + name + "\" mirrors itself");
        clipsInProgress_.insert(name);
        const Json& obj = JsonObject(json_.at("clips").at(name), path);
        std::shared_ptr<AnimationClip> clip;
        if (const Json* m = Find(obj, "mirrorOf")) {
            OnlyKeys(obj, {"mirrorOf"}, path);
            std::string src = String(*m, Child(path, "mirrorOf"));
            const Json* clips = Find(json_, "clips");
            // A mirrored clip's source must be in this same bank; unlike poses, clips are not
            // looked up in the includes.
            if (!clips->contains(src)) Fail(Child(path, "mirrorOf"), "unknown clip \"" + src + "\"");
            // Works on a copy, since the source is stored in the bank and must keep its own
            // values. Length, loop, interpolation and events carry over unchanged.
            clip = std::make_shared<AnimationClip>(*ResolveClip(src, Child(path, "mirrorOf")));
            for (auto& tr : clip->tracks) {
                tr.target = MirrorName(tr.target);
                for (auto& k : tr.rotation) k.value = MirrorRotation(k.value);
                for (auto& k : tr.position) k.value = MirrorVector(k.value);
            }
            for (auto& k : clip->root) k.value = MirrorVector(k.value);
        } else {
            clip = ParseClip(obj, path);
        }
        // Set after the copy, which would otherwise still bear the source's name.
        clip->name = name;
        clipsInProgress_.erase(name);
        return bank_.clips_[name] = clip;
    }

    std::shared_ptr<AnimationClip> ParseClip(const Json& obj, const std::string& path) {
        OnlyKeys(obj, {"length", "loop", "interpolation", "keys", "root", "events"}, path);
        auto clip = std::make_shared<AnimationClip>();
        clip->length = Number(Required(obj, "length", path), Child(path, "length"));
        // Segment takes times modulo the length, so zero cannot be allowed. Written as a negated
        // test, it would turn away NaN as well.
        if (!(clip->length > 0)) Fail(Child(path, "length"), "must be greater than 0");
        clip->loop = BoolOr(obj, "loop", path, false);
        if (const Json* ip = Find(obj, "interpolation")) {
            auto mode = ClipInterpolationFromName(String(*ip, Child(path, "interpolation")));
            if (!mode) Fail(Child(path, "interpolation"), "expected \"linear\" or \"smooth\"");
            clip->interpolation = *mode;
        }

        // Whole-body keys become one track per bone mentioned anywhere.
        std::vector<std::pair<float, Pose>> keys;
        const std::string kp = Child(path, "keys");
        const Json& jkeys = JsonArray(Required(obj, "keys", path), kp);
        if (jkeys.empty()) Fail(kp, "a clip needs at least one key");
        for (size_t i = 0; i < jkeys.size(); ++i) {
            const std::string p = Child(kp, i);
            const Json& k = JsonObject(jkeys[i], p);
            OnlyKeys(k, {"t", "pose", "mirror", "bones"}, p);
            float t = ReadTime(Required(k, "t", p), Child(p, "t"), clip->length);
            // Strictly increasing times give KeyBefore the sorted list its binary search needs,
            // and leave no two keys with a span of zero between them.
            if (!keys.empty() && t <= keys.back().first) Fail(Child(p, "t"), "key times must increase");
            Pose pose;
            if (const Json* pn = Find(k, "pose")) pose = LookupPose(String(*pn, Child(p, "pose")), Child(p, "pose"));
            // Mirroring touches the named pose alone. The key's "bones" are applied afterwards and
            // mean the side they name, so a RightHand entry there replaces the mirrored LeftHand.
            if (BoolOr(k, "mirror", p, false)) pose = MirrorPose(pose);
            if (const Json* bones = Find(k, "bones")) {
                JsonObject(*bones, Child(p, "bones"));
                ReadBones(*bones, Child(p, "bones"), {}, pose);
            }
            keys.emplace_back(t, std::move(pose));
        }
        std::set<std::string> bones;
        std::set<std::string> moved;
        for (auto& [t, pose] : keys)
            for (auto& [bone, value] : pose) {
                bones.insert(bone);
                // One offset in any key is enough to give the bone a position in every key.
                if (value.hasOffset) moved.insert(bone);
            }
        for (const std::string& bone : bones) {
            ClipTrack tr;
            tr.target = bone;
            for (auto& [t, pose] : keys) {
                auto it = pose.find(bone);
                // A bone that a key leaves out takes PoseBone's defaults at that time; it does not
                // hold the previous key's value. To keep a bone still across a key, the key has to
                // name it again or use a pose that does.
                PoseBone v = it == pose.end() ? PoseBone{} : it->second;
                tr.rotation.push_back({t, v.rotation});
                if (moved.count(bone)) tr.position.push_back({t, v.offset});
            }
            clip->tracks.push_back(std::move(tr));
        }

        if (const Json* jr = Find(obj, "root")) {
            const std::string rp = Child(path, "root");
            JsonArray(*jr, rp);
            for (size_t i = 0; i < jr->size(); ++i) {
                const std::string p = Child(rp, i);
                const Json& k = JsonObject((*jr)[i], p);
                OnlyKeys(k, {"t", "p"}, p);
                float t = ReadTime(Required(k, "t", p), Child(p, "t"), clip->length);
                // Root keys have times of their own, independent of the body keys, but must
                // increase for the same search. An empty list is accepted and samples as zero.
                if (!clip->root.empty() && t <= clip->root.back().time) Fail(Child(p, "t"), "key times must increase");
                clip->root.push_back({t, Vec3(Required(k, "p", p), Child(p, "p"))});
            }
        }
        if (const Json* je = Find(obj, "events")) {
            const std::string ep = Child(path, "events");
            JsonArray(*je, ep);
            for (size_t i = 0; i < je->size(); ++i) {
                const std::string p = Child(ep, i);
                const Json& e = JsonObject((*je)[i], p);
                OnlyKeys(e, {"t", "name", "string", "float"}, p);
                AnimationEvent ev;
                ev.time = ReadTime(Required(e, "t", p), Child(p, "t"), clip->length);
                ev.name = String(Required(e, "name", p), Child(p, "name"));
                if (ev.name.empty()) Fail(Child(p, "name"), "an event needs a name");
                ev.stringParameter = StringOr(e, "string", p, "");
                ev.floatParameter = NumberOr(e, "float", p, 0.0f);
                clip->events.push_back(std::move(ev));
            }
            // Events may be written in any order and may share a time; the stable sort keeps those
            // with equal times in the order they were written.
            std::stable_sort(clip->events.begin(), clip->events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        return clip;
    }

    static float ReadTime(const Json& j, const std::string& path, float length) {
        float t = Number(j, path);
        // Both ends are allowed, so a key may sit exactly at 0 or at the length. ParseClip has to
        // read the length before it calls this.
        if (t < 0 || t > length) Fail(path, "time must lie between 0 and the clip's length");
        return t;
    }
};

namespace {
// A function-local static is built on first use, so a bank can be loaded during static
// initialisation without depending on the order of source files.
AssetCache<ClipBank>& Cache() {
    static AssetCache<ClipBank> cache;
    return cache;
}
} // namespace

std::shared_ptr<const ClipBank> ClipBank::FromJson(const nlohmann::json& json, const std::string& label) {
    auto bank = std::make_shared<ClipBank>();
    bank->label_ = label;
    try {
        ClipBankParser(*bank, json).Parse();
    } catch (const AssetError& e) {
        throw AssetError(label + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw AssetError(label + ": " + e.what());
    }
    return bank;
}

std::shared_ptr<const ClipBank> ClipBank::Load(const std::string& resourcePath) {
    return Cache().Load(resourcePath, &ClipBank::FromJson);
}

// Banks still held through a shared_ptr, including those held by another bank's includes, stay
// alive after this.
void ClipBank::ClearCache() { Cache().Clear(); }

// Searches this bank's own clips and not its includes, unlike FindPose. The clip belongs to the
// bank, so the pointer must not outlive it.
const AnimationClip* ClipBank::Find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

// A bank's own pose wins over an included one; after that the includes are searched in order, each
// with its own includes, and the first match is returned.
const Pose* ClipBank::FindPose(const std::string& name) const {
    if (auto it = poses_.find(name); it != poses_.end()) return &it->second;
    for (const auto& inc : includes_)
        if (const Pose* p = inc->FindPose(name)) return p;
    return nullptr;
}

} // namespace Engine
