#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Behaviour;
class GameObject;
class Transform;

/// A part of a GameObject. Components are owned by their object and die with it.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& GetName() const override;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    /// The registered type name (for templates and logs); empty for unregistered types.
    virtual const char* TypeName() const { return ""; }

    /// This component as a Behaviour, or null (defined in Behaviour.h). A flag read:
    /// the world's and the physics' loops ask it of every component they pass,
    /// and a failing dynamic_cast compares type names as strings.
    Behaviour* AsBehaviour();
    const Behaviour* AsBehaviour() const;

    /// Creation sequence number: the order behaviours are called in.
    uint64_t CreationOrder() const { return creationOrder_; }

protected:
    Component() = default;

    // Engine-internal hooks for components that are not behaviours but must
    // follow their object's activation (colliders, renderers). Called after
    // the object became active / inactive in the hierarchy, and before free.
    virtual void OnOwnerActivated() {}
    virtual void OnOwnerDeactivated() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    uint64_t creationOrder_ = 0;
    size_t componentIndex_ = SIZE_MAX;   // position in the world's lists, SIZE_MAX when not in the world
    size_t behaviourIndex_ = SIZE_MAX;
    friend class Behaviour;
    bool isBehaviour_ = false;   // set by Behaviour's constructor
};

} // namespace Engine
