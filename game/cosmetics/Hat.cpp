#include "game/cosmetics/Hat.h"

#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Hat, "Hat",
    field(&Hat::CurrentHatType, "CurrentHatType", Tolvar::Core::EnumTable<HatType>()),
    field(&Hat::CurrentGlassesType, "CurrentGlassesType", Tolvar::Core::EnumTable<GlassesType>()),
    field(&Hat::HatParent, "HatParent"),
    field(&Hat::GlassesParent, "GlassesParent"))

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

void Throw(Engine::Rigidbody* body, const glm::vec3& localImpulse) {
    Engine::Transform* t = body->gameObject()->transform();
    t->SetParent(nullptr, true);
    body->AddRelativeForce(localImpulse, Engine::ForceMode::Impulse);
}

} // namespace

void Hat::SetHat(HatType hatType) {
    CurrentHatType = hatType;
    Engine::Transform* parent = HatParent.Get();
    if (!parent) return;
    Engine::GameObject* shown = ShowModel(parent, hatType, isHatWore);
    currentHatGO.Reset(shown);
    hatRigid.Reset(shown ? shown->GetComponentInChildren<Engine::Rigidbody>(true) : nullptr);
    hatCollider.Reset(shown ? shown->GetComponentInChildren<Engine::Collider>(true) : nullptr);
}

void Hat::SetGlasses(GlassesType glassesType) {
    CurrentGlassesType = glassesType;
    Engine::Transform* parent = GlassesParent.Get();
    if (!parent) return;
    Engine::GameObject* shown = ShowModel(parent, glassesType, isGlassesWore);
    currentGlassesGO.Reset(shown);
    glassesRigid.Reset(shown ? shown->GetComponentInChildren<Engine::Rigidbody>(true) : nullptr);
    glassesCollider.Reset(shown ? shown->GetComponentInChildren<Engine::Collider>(true) : nullptr);
}

void Hat::ToggleHatAttachment(bool attached) {
    auto& random = Engine::GameRandom();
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
