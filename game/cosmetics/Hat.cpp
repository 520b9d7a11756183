#include "game/cosmetics/Hat.h"

#include "core/util/Log.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"

EVADE_REGISTER_COMPONENT(Hat, "Hat",
    field(&Hat::CurrentHatType, "CurrentHatType", Tolvar::Core::EnumTable<HatType>()),
    field(&Hat::CurrentGlassesType, "CurrentGlassesType", Tolvar::Core::EnumTable<GlassesType>()),
    field(&Hat::HatParent, "HatParent"),
    field(&Hat::GlassesParent, "GlassesParent"),
    field(&Hat::ModelsFolder, "ModelsFolder"),
    field(&Hat::AttachToHead, "AttachToHead"))

namespace {

// Shows the child named `name` (or the first child when none is) and hides the
// others; "None" hides all. Returns the shown child.
template <class E>
Engine::GameObject* ShowModel(Engine::Transform* parent, E type, bool& worn) {
    const std::string_view name = Tolvar::Core::EnumName(type);
    const bool none = type == E::None;
    worn = false;
    Engine::GameObject* shown = nullptr;
    for (Engine::Transform* child : parent->children()) {
        Engine::GameObject* go = child->gameObject();
        const bool match = !none && go->name() == name;
        go->SetActive(match);
        if (match && !shown) {
            shown = go;
            worn = true;
        }
    }
    if (!none && !worn && parent->childCount() > 0) {
        shown = parent->GetChild(0)->gameObject();
        shown->SetActive(true);
        worn = true;
    }
    return shown;
}

bool HasChildNamed(Engine::Transform* parent, std::string_view name) {
    for (Engine::Transform* child : parent->children())
        if (child->gameObject()->name() == name) return true;
    return false;
}

// Puts the model of that name under the holder unless it is there already. A
// type without a model file keeps the holder as it is (the first-child rule
// then applies).
template <class E>
void LoadModel(Engine::Transform* parent, E type, const std::string& folder) {
    if (folder.empty() || type == E::None) return;
    const std::string_view name = Tolvar::Core::EnumName(type);
    if (name.empty() || HasChildNamed(parent, name)) return;
    const std::string path = folder + "/" + std::string(name);
    if (!Engine::Resources::Exists(path)) return;
    std::string error;
    std::shared_ptr<Engine::Template> t = Engine::Resources::Load(path, &error);
    if (!t) {
        Tolvar::Core::Log::Error(Tolvar::Core::Log::Of<Hat>(), "The model " + path + " cannot be loaded: " + error);
        return;
    }
    Engine::GameObject* model = Engine::Instantiate(*t, parent, false);
    if (model) model->SetActive(false);   // ShowModel decides
}

void Throw(Engine::Rigidbody* body, const glm::vec3& localImpulse) {
    Engine::Transform* t = body->gameObject()->transform();
    t->SetParent(nullptr, true);
    body->AddRelativeForce(localImpulse, Engine::ForceMode::Impulse);
}

} // namespace

void Hat::MakeHolders() {
    if (!AttachToHead || (HatParent && GlassesParent)) return;
    const Engine::HumanoidRig* rig = gameObject()->GetComponentInParent<Engine::HumanoidRig>(true);
    Engine::Transform* head = rig ? rig->GetBone(Engine::HumanBone::Head) : nullptr;
    if (!head) return;
    const auto make = [head](const char* name, const glm::vec3& offset) {
        Engine::Transform* t = Engine::GameObject::Create(name, head)->transform();
        t->SetLocalPosition(offset);
        return t;
    };
    if (!HatParent) HatParent.Reset(make("HatHolder", kHatHolderOffset));
    if (!GlassesParent) GlassesParent.Reset(make("GlassesHolder", kGlassesHolderOffset));
}

void Hat::SetHat(HatType hatType) {
    CurrentHatType = hatType;
    MakeHolders();
    Engine::Transform* parent = HatParent.Get();
    if (!parent) return;
    LoadModel(parent, hatType, ModelsFolder);
    Engine::GameObject* shown = ShowModel(parent, hatType, isHatWore);
    currentHatGO.Reset(shown);
    hatRigid.Reset(shown ? shown->GetComponentInChildren<Engine::Rigidbody>(true) : nullptr);
    hatCollider.Reset(shown ? shown->GetComponentInChildren<Engine::Collider>(true) : nullptr);
}

void Hat::SetGlasses(GlassesType glassesType) {
    CurrentGlassesType = glassesType;
    MakeHolders();
    Engine::Transform* parent = GlassesParent.Get();
    if (!parent) return;
    LoadModel(parent, glassesType, ModelsFolder.empty() ? ModelsFolder : ModelsFolder + "/Glasses");
    Engine::GameObject* shown = ShowModel(parent, glassesType, isGlassesWore);
    currentGlassesGO.Reset(shown);
    glassesRigid.Reset(shown ? shown->GetComponentInChildren<Engine::Rigidbody>(true) : nullptr);
    glassesCollider.Reset(shown ? shown->GetComponentInChildren<Engine::Collider>(true) : nullptr);
}

void Hat::ToggleHatAttachment(bool attached) {
    // The throw is for show: it draws from the engine's generator, so whether
    // anybody wears a hat never changes the game's own random choices (aims,
    // poses) and a run plays the same with or without one.
    auto& random = Engine::EngineRandom();
    if (Engine::Rigidbody* body = hatRigid.Get(); isHatWore && body && body->isKinematic() != attached) {
        body->SetIsKinematic(attached);
        if (!attached) {
            const float r = random.Range(2.0f, 4.0f);
            Throw(body, r * (glm::vec3(0, 1, 0) - 2.0f * glm::vec3(0, 0, 1)));
        }
    }
    if (Engine::Rigidbody* body = glassesRigid.Get(); isGlassesWore && body && body->isKinematic() != attached) {
        body->SetIsKinematic(attached);
        if (!attached) Throw(body, glm::vec3(0, 0, 1) * random.Range(1.0f, 2.0f));
    }
}

void Hat::OnEnable() {
    if (firstEnabled_) return;
    firstEnabled_ = true;
    SetHat(CurrentHatType);
    ToggleHatAttachment(true);
}

void Hat::Start() {
    // Glasses chosen in the template are put on too (the wearer's own code sets
    // them otherwise), and holders that could not be made at the first enable
    // (the rig had no bones yet) are made now.
    const bool lateHolders = AttachToHead && !isHatWore && CurrentHatType != HatType::None;
    if (lateHolders) SetHat(CurrentHatType);
    if (CurrentGlassesType != GlassesType::None && !isGlassesWore) SetGlasses(CurrentGlassesType);
    ToggleHatAttachment(true);
}

Hat* Hat::AddToCharacter(Engine::GameObject* character) {
    if (!character) return nullptr;
    Engine::GameObject* go = Engine::GameObject::Create("Accessories", character->transform());
    go->SetActive(false);   // the fields are in before it wakes
    Hat* hat = go->AddComponent<Hat>();
    hat->AttachToHead = true;
    hat->ModelsFolder = kModelsFolder;
    go->SetActive(true);
    return hat;
}
