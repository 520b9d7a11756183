/*
 * Dresses a humanoid rig by hanging one mesh object on a bone for each shape of the rig and each
 * extra of the chosen look. Build needs a built rig and a known look before it creates anything.
 * The renderers are remembered in parts_, through which Show toggles them and OnDestroy removes
 * them.
 */
#include "engine/anim/HumanoidSkin.h"

#include "engine/anim/AssetJson.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {

// The primitive meshes are a unit box, a sphere 1 across and a capsule 2 tall and
// 1 across along Y; a shape scales and turns one of them into place.
void Shape(MeshRenderer* r, const RigShape& s) {
    r->meshOffset = s.center;
    r->meshRotation = glm::quat(1, 0, 0, 0);
    switch (s.type) {
        case RigShapeType::Box:
            r->mesh = PrimitiveType::Box;
            r->meshScale = s.size;
            break;
        case RigShapeType::Sphere:
            r->mesh = PrimitiveType::Sphere;
            // The sphere mesh is 1 across, so the scale is the diameter.
            r->meshScale = glm::vec3(2 * s.radius);
            break;
        case RigShapeType::Capsule:
            r->mesh = PrimitiveType::Capsule;
            // Radius 0.1 and height 0.6 give a scale of (0.2, 0.3, 0.2): 0.2 across and 2 * 0.3 =
            // 0.6 tall.
            r->meshScale = glm::vec3(2 * s.radius, s.height / 2, 2 * s.radius);
            // The mesh stands along Y; a quarter turn about Z lays it along X, and one about X
            // lays it along Z.
            if (s.axis == 0) r->meshRotation = AngleAxis(90, {0, 0, 1});
            else if (s.axis == 2) r->meshRotation = AngleAxis(90, {1, 0, 0});
            break;
    }
}

} // namespace

std::string HumanoidSkin::LookName() const { return look.empty() ? gameObject()->name() : look; }

bool HumanoidSkin::Build() {
    if (built_) return true;
    HumanoidRig* rig = GetComponentInParent<HumanoidRig>(true);
    if (!rig) rig = GetComponentInChildren<HumanoidRig>(true);
    // The rig may not have been built yet, and the bones are needed below.
    if (rig && !rig->IsBuilt()) rig->Build();
    if (!rig || !rig->IsBuilt()) {
        LogError("HumanoidSkin on '" + gameObject()->name() + "': no humanoid rig above or below it");
        return false;
    }
    const std::string name = LookName();
    const HumanoidLook* l = nullptr;
    try {
        // The pointer outlives the temporary shared_ptr because the cache inside Load keeps the
        // looks alive.
        l = HumanoidLooks::Load(looks)->Find(name);
    } catch (const AssetError& e) {
        LogError("HumanoidSkin on '" + gameObject()->name() + "': looks rejected: " + e.what());
        return false;
    }
    if (!l) {
        LogError("HumanoidSkin on '" + gameObject()->name() + "': " + looks + ".json has no look \"" + name + "\"");
        return false;
    }
    // Set only once rig and look are found, so a failed attempt can be repeated.
    built_ = true;
    int n = 0;
    auto part = [&](HumanBone bone, const RigShape& shape, const Color& color) {
        Transform* b = rig->GetBone(bone);
        // The counter runs across all bones, rig shapes first and then extras. This order must
        // stay stable, or a copy's existing meshes would not be found by name.
        const std::string objectName = "Skin_" + name + "_" + std::to_string(n++);
        // A copy of a dressed character brings its meshes along; take them as they are.
        Transform* t = b->Find(objectName);
        MeshRenderer* r = t ? t->GetComponent<MeshRenderer>() : nullptr;
        if (!r) {
            GameObject* go = GameObject::Create(objectName, b);
            go->SetLayer(b->gameObject()->layer());
            r = go->AddComponent<MeshRenderer>();
        }
        // Applied to found and new renderers alike, so shape and colour follow the current
        // definition and look.
        Shape(r, shape);
        r->material.color = color;
        r->SetEnabled(isActiveAndEnabled());
        parts_.emplace_back(r);
    };
    const RigDefinition& def = *rig->Definition();
    for (const RigBone& rb : def.bones)
        for (const RigShape& s : rb.shapes) part(rb.bone, s, l->ColorOf(s.part));
    // Extras use their own colour if they have one, else that of their part.
    for (const LookShape& e : l->extras) part(e.bone, e.shape, l->ColorOf(e));
    return true;
}

void HumanoidSkin::Show(bool visible) {
    for (auto& p : parts_)
        if (MeshRenderer* r = p.Get()) r->SetEnabled(visible);
}

void HumanoidSkin::OnDestroy() {
    // The mesh objects sit under the bones, so they are destroyed one by one here; those already
    // gone are skipped.
    for (auto& p : parts_)
        if (MeshRenderer* r = p.Get()) Destroy(r->gameObject());
    parts_.clear();
}

} // namespace Engine

EVADE_REGISTER_COMPONENT(Engine::HumanoidSkin, "HumanoidSkin",
    field(&Engine::HumanoidSkin::look, "look"),
    field(&Engine::HumanoidSkin::looks, "looks"))
