#pragma once
// A Behaviour is a component with an enabled flag and lifecycle callbacks that
// the world dispatches. Order within a pass is creation order, so runs repeat.
//
// Lifecycle (all on the main thread):
//   Awake      once, when the object is first active in the hierarchy in the world
//              (even if the behaviour itself is disabled)
//   OnEnable   each time it becomes enabled and active in the hierarchy
//   Start      once, before its first Update / FixedUpdate, if enabled
//   FixedUpdate, Update, LateUpdate   while enabled and active
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, when freed, if Awake ran
// Destroy() marks at once (references read empty, no more callbacks but the
// final OnDisable/OnDestroy) and frees at the end of the frame.
#include <any>
#include <string>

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

protected:
    Behaviour() = default;

    /// Which per-frame passes this type wants; the world skips the rest cheaply.
    /// Override to return a mix of the flags when not all are needed.
    enum Pass : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7 };
    virtual unsigned Passes() const { return kAll; }

private:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;   // OnEnable delivered and not yet matched by OnDisable
    unsigned passes_ = kAll;
};

} // namespace Engine
