/*
 * Reads the rig definition and builds or binds the skeleton it describes. FromJson checks the
 * bones and stores them by HumanBone index with each parent at a lower index. Build relies on that
 * order: one forward pass over the array always has the parent's transform ready. The component
 * shares the cached, read-only definition and keeps references to its own transforms, which
 * ResetPose puts back to rest.
 */
#include "engine/anim/HumanoidRig.h"

#include <map>

#include "engine/anim/AssetJson.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

using namespace AssetJson;

namespace {
// In the order of RigShapeType, because names and values are matched by position.
constexpr const char* kShapeNames[] = {"box", "sphere", "capsule"};
}

const char* RigShapeTypeName(RigShapeType type) { return NameIn(kShapeNames, type); }

std::optional<RigShapeType> RigShapeTypeFromName(std::string_view name) {
    return ValueIn<RigShapeType>(kShapeNames, name);
}

// --- Definition ---------------------------------------------------------------------

namespace {

float Positive(const Json& j, const std::string& path) {
    float v = Number(j, path);
    // Tested after the conversion to float, so a positive number too small for a float, such as
    // 1e-60, becomes 0 and is refused.
    if (!(v > 0)) Fail(path, "must be greater than 0");
    return v;
}

} // namespace

RigShape ReadRigShape(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> otherKeys) {
    JsonObject(j, path);
    // Written out instead of calling OnlyKeys because the accepted names come from two lists, the
    // shape's own and the caller's. Members of other shape types pass too: a box may carry a
    // "radius", which is then not read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : {"type", "center", "size", "radius", "height", "axis", "part"})
            if (it.key() == k) known = true;
        for (const char* k : otherKeys)
            if (it.key() == k) known = true;
        if (!known) Fail(Child(path, it.key()), "unknown member");
    }
    RigShape s;
    auto type = RigShapeTypeFromName(String(Required(j, "type", path), Child(path, "type")));
    if (!type) Fail(Child(path, "type"), "expected \"box\", \"sphere\" or \"capsule\"");
    s.type = *type;
    if (const Json* c = Find(j, "center")) s.center = Vec3(*c, Child(path, "center"));
    s.part = StringOr(j, "part", path, "");
    // Reads only the measurements the type uses, and they are required; the other fields keep
    // their defaults.
    switch (s.type) {
        case RigShapeType::Box: {
            s.size = Vec3(Required(j, "size", path), Child(path, "size"));
            if (!(s.size.x > 0 && s.size.y > 0 && s.size.z > 0)) Fail(Child(path, "size"), "every side must be greater than 0");
            break;
        }
        case RigShapeType::Sphere: s.radius = Positive(Required(j, "radius", path), Child(path, "radius")); break;
        case RigShapeType::Capsule: {
            s.radius = Positive(Required(j, "radius", path), Child(path, "radius"));
            s.height = Positive(Required(j, "height", path), Child(path, "height"));
            // Upright along Y unless the file says otherwise.
            std::string axis = StringOr(j, "axis", path, "y");
            if (axis == "x") s.axis = 0;
            else if (axis == "y") s.axis = 1;
            else if (axis == "z") s.axis = 2;
            else Fail(Child(path, "axis"), "expected \"x\", \"y\" or \"z\"");
            break;
        }
    }
    return s;
}

std::shared_ptr<const RigDefinition> RigDefinition::FromJson(const nlohmann::json& json, const std::string& label) {
    auto def = std::make_shared<RigDefinition>();
    try {
        JsonObject(json, "");
        OnlyKeys(json, {"height", "mass", "bones"}, "");
        def->height = Positive(Required(json, "height", ""), "/height");
        def->mass = Positive(Required(json, "mass", ""), "/mass");
        const Json& bones = JsonArray(Required(json, "bones", ""), "/bones");
        // Marks the bones read so far. It serves three checks: duplicates, parents listed too
        // late, and bones left out.
        std::array<bool, kHumanBoneCount> seen{};
        for (size_t i = 0; i < bones.size(); ++i) {
            const std::string p = Child("/bones", i);
            const Json& b = JsonObject(bones[i], p);
            OnlyKeys(b, {"name", "parent", "position", "mass", "shapes", "collider"}, p);
            std::string name = String(Required(b, "name", p), Child(p, "name"));
            auto bone = HumanBoneFromName(name);
            if (!bone) Fail(Child(p, "name"), "\"" + name + "\" is not a bone of the humanoid rig");
            const int index = static_cast<int>(*bone);
            // Must come before the slot is written, or a second entry would add its shapes to
            // those of the first.
            if (seen[index]) Fail(Child(p, "name"), "\"" + name + "\" is listed twice");
            RigBone& rb = def->bones[index];
            rb.bone = *bone;
            std::string parent = StringOr(b, "parent", p, "");
            // True in both bad cases: hips with a parent, or another bone without one. An empty
            // "parent" string counts as none.
            if (parent.empty() != (*bone == HumanBone::Hips))
                Fail(Child(p, "parent"), *bone == HumanBone::Hips ? "the hips have no parent" : "every bone but the hips needs a parent");
            if (!parent.empty()) {
                auto pb = HumanBoneFromName(parent);
                // The parent must already have been read, which also rules out a bone naming
                // itself, as its own mark is set only at the end of the loop.
                if (!pb || !seen[static_cast<int>(*pb)]) Fail(Child(p, "parent"), "\"" + parent + "\" is not a bone listed before this one");
                rb.parent = static_cast<int>(*pb);
                // File order alone is not enough, since Build walks in enum order. Chest (2) under
                // LeftHand (7) is refused even if LeftHand is listed first, because its transform
                // would not exist yet.
                if (rb.parent >= index) Fail(Child(p, "parent"), "a bone hangs from one that comes before it (hips, spine, chest, neck, head, arms, legs)");
            }
            rb.position = Vec3(Required(b, "position", p), Child(p, "position"));
            rb.mass = Positive(Required(b, "mass", p), Child(p, "mass"));
            if (const Json* shapes = Find(b, "shapes")) {
                JsonArray(*shapes, Child(p, "shapes"));
                for (size_t k = 0; k < shapes->size(); ++k) rb.shapes.push_back(ReadRigShape((*shapes)[k], Child(Child(p, "shapes"), k)));
            }
            // Unlike the drawn shapes, the collider is required for every bone.
            rb.collider = ReadRigShape(Required(b, "collider", p), Child(p, "collider"));
            seen[index] = true;
        }
        // Guarantees that all array slots were filled from the file, so users can index by bone
        // without checking.
        for (int i = 0; i < kHumanBoneCount; ++i)
            if (!seen[i]) Fail("/bones", std::string("missing the bone \"") + HumanBoneName(static_cast<HumanBone>(i)) + "\"");
    } catch (const AssetError& e) {
        throw AssetError(label + ": " + e.what());
    }
    return def;
}

std::shared_ptr<const RigDefinition> RigDefinition::Load(const std::string& resourcePath) {
    // One cache for the whole program, so characters with the same path share one definition.
    static AssetCache<RigDefinition> cache;
    return cache.Load(resourcePath, &RigDefinition::FromJson);
}

// --- Component ------------------------------------------------------------------------

bool HumanoidRig::Build() {
    // A failed attempt leaves armature_ empty, so calling Build again retries it.
    if (IsBuilt()) return true;
    try {
        def_ = RigDefinition::Load(definition);
    } catch (const AssetError& e) {
        LogError(std::string("HumanoidRig on '") + gameObject()->name() + "': rig rejected: " + e.what());
        return false;
    }
    // Bind a skeleton that is already there (a copy of a built character), else build one.
    Transform* arm = transform()->Find("Armature");
    if (!arm) {
        arm = GameObject::Create("Armature", transform())->transform();
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const RigBone& b = def_->bones[i];
            // The hips have parent -1 and hang from the armature; any other bone finds its parent
            // in bones_, filled by an earlier turn of this loop.
            Transform* parent = b.parent < 0 ? arm : bones_[b.parent].Get();
            GameObject* go = GameObject::Create(HumanBoneName(b.bone), parent);
            // New bones take the character's layer; bones that are bound below keep their own.
            go->SetLayer(gameObject()->layer());
            go->transform()->SetLocalPosition(b.position);
            bones_[i] = Ref<Transform>(go->transform());
        }
    } else {
        for (int i = 0; i < kHumanBoneCount; ++i) {
            const RigBone& b = def_->bones[i];
            Transform* parent = b.parent < 0 ? arm : bones_[b.parent].Get();
            // Looks under the expected parent, so a bone with the right name elsewhere in the
            // skeleton does not count. Bound bones keep their current pose.
            Transform* t = parent ? parent->Find(HumanBoneName(b.bone)) : nullptr;
            if (!t) {
                LogError(std::string("HumanoidRig on '") + gameObject()->name() + "': the skeleton under Armature lacks " +
                         HumanBoneName(b.bone));
                // Drops the bones bound so far, so GetBone does not expose half a skeleton.
                bones_.fill(Ref<Transform>());
                return false;
            }
            bones_[i] = Ref<Transform>(t);
        }
    }
    // Set last because IsBuilt tests it: it must not report true before every bone is in place.
    armature_ = Ref<Transform>(arm);
    return true;
}

void HumanoidRig::ResetPose() {
    if (!def_) return;
    // Restores position and rotation but not scale. Bones whose transform is gone are skipped.
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (Transform* t = bones_[i].Get()) {
            t->SetLocalPosition(def_->bones[i].position);
            t->SetLocalRotation(glm::quat(1, 0, 0, 0));
        }
}

} // namespace Engine

EVADE_REGISTER_COMPONENT(Engine::HumanoidRig, "HumanoidRig", field(&Engine::HumanoidRig::definition, "definition"))
