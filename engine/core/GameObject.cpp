/*
 * Connects objects, components and behaviours to the World. A new object is handed to the World as
 * soon as it is built, and Attach stores a component and its back pointer before announcing it.
 * Enabling and activating work the same way: the flag changes first, then the World is told, so it
 * sees the new state. Setting a flag to the value it already has does nothing.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Engine {

// --- Component ------------------------------------------------------------------

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::GetName() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(const std::string& t) const { return tag() == t; }

// --- Behaviour ------------------------------------------------------------------

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    GameObject* go = gameObject();
    // With no object, or on an inactive or destroyed one, only the flag changes and the World is
    // not told.
    if (!go || IsDestroyed() || !go->activeInHierarchy()) return;
    if (value) World::Get().ActivateBehaviour(this);
    else World::Get().DeactivateBehaviour(this);
}

// Reads whether OnEnable is outstanding, not the enabled flag, so the object's own activation
// counts too.
bool Behaviour::isActiveAndEnabled() const { return enabledCalled_ && !IsDestroyed(); }

// --- GameObject -----------------------------------------------------------------

GameObject::GameObject(const std::string& name, int sceneId) : name_(name), sceneId_(sceneId) {}

GameObject::~GameObject() {
    // Components go first (newest first), the transform last, so a component's
    // destructor can still read its object.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(const std::string& name) {
    World& w = World::Get();
    auto go = std::unique_ptr<GameObject>(new GameObject(name, w.activeSceneId()));
    return w.AdoptObject(std::move(go));
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    GameObject* go = Create(name);
    // False keeps the local values, so the object moves with its parent instead of holding its
    // world pose.
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

GameObject* GameObject::CreatePrototype(const std::string& name) {
    World& w = World::Get();
    // The negative scene id is what IsPrototype tests.
    auto go = std::unique_ptr<GameObject>(new GameObject(name, -1));
    return w.AdoptObject(std::move(go));
}

GameObject* GameObject::ParentObject() const {
    Transform* p = transform_ ? transform_->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value || IsDestroyed()) return;
    activeSelf_ = value;
    World::Get().ActivationChanged(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    if (IsDestroyed()) {
        LogError("GameObject: cannot add a component to destroyed object '" + name_ + "'");
        return nullptr;
    }
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    World::Get().OnComponentAttached(raw);
    return raw;
}

bool GameObject::SendMessage(const std::string& message, const std::any& arg) {
    bool handled = false;
    // Goes by index and reads the size again each pass, because a handler that adds a component
    // may reallocate the vector. A handled message still goes on to the remaining behaviours.
    for (size_t i = 0; i < components_.size(); ++i) {
        auto* b = components_[i]->AsBehaviour();
        if (b && b->isActiveAndEnabled() && b->OnMessage(message, arg)) handled = true;
    }
    return handled;
}

} // namespace Engine
