#pragma once
// A Behaviour is a component with an enabled flag and lifecycle callbacks that
// the world dispatches. Order within a pass is creation order, so runs repeat.
//
// Lifecycle (all on the main thread):
//   Awake      once, when the object is first active in the hierarchy in the world
//              (even if the behaviour itself is disabled)
//   OnEnable   each time it becomes enabled and active in the hierarchy
//   Start      once, before its first Update / FixedUpdate, if enabled
//   FixedUpdate, Update, LateUpdate   while enabled and active; a type is only
//              dispatched in the passes whose method it overrides (PassesOf)
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, when freed, if Awake ran
// Destroy() marks at once (references read empty, no more callbacks but the
// final OnDisable/OnDestroy) and frees at the end of the frame.
#include <any>
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"

namespace Engine {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the hierarchy (and not destroyed).
    bool isActiveAndEnabled() const;
    bool HasStarted() const { return started_; }
    bool HasAwoken() const { return awoken_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Contacts, delivered after the physics step that found them.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    /// A named message (animation events, interface events bound in the scene).
    /// Return true when handled.
    virtual bool OnMessage(const std::string& /*name*/, const std::any& /*arg*/) { return false; }

    /// The per-frame passes, as flags: the world calls a behaviour only in the
    /// passes its type takes part in (see PassesOf below).
    enum Pass : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7 };
    unsigned passes() const { return passes_; }

protected:
    Behaviour() { isBehaviour_ = true; }

private:
    friend class World;
    friend class GameObject;
    template <class T, class... Args>
    friend std::unique_ptr<T> MakeComponent(Args&&... args);
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;   // OnEnable delivered and not yet matched by OnDisable
    unsigned passes_ = kAll;   // set by MakeComponent; all passes is the safe default
};

inline Behaviour* Component::AsBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }
inline const Behaviour* Component::AsBehaviour() const {
    return isBehaviour_ ? static_cast<const Behaviour*>(this) : nullptr;
}

/// The passes a behaviour type takes part in: those whose method the type, or a
/// class between it and Behaviour, declares again. A type that does not declare
/// Update names Behaviour's own, `void (Behaviour::*)()`; any declaration on the
/// way down gives the member another class, and one the type keeps protected or
/// private cannot be named here at all. Both count as overriding, so the check
/// can only err towards calling a method that does nothing, never towards
/// skipping one that does. (Comparing the pointers' values would not work: a
/// pointer to a virtual member holds the vtable slot, the same for every override.)
template <class T>
constexpr unsigned PassesOf() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    using Own = void (Behaviour::*)();
    unsigned passes = 0;
    if constexpr (!requires { { &T::FixedUpdate } -> std::same_as<Own>; }) passes |= Behaviour::kFixedUpdate;
    if constexpr (!requires { { &T::Update } -> std::same_as<Own>; }) passes |= Behaviour::kUpdate;
    if constexpr (!requires { { &T::LateUpdate } -> std::same_as<Own>; }) passes |= Behaviour::kLateUpdate;
    return passes;
}

/// Makes a component of type T. Every component the engine creates comes from
/// here (AddComponent, templates, Instantiate), so a behaviour's passes are
/// always those of the type it was made as.
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    if constexpr (std::is_base_of_v<Behaviour, T>) c->passes_ = PassesOf<T>();
    return c;
}

} // namespace Engine
