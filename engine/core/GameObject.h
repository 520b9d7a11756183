#pragma once
#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace Engine {

class World;

/// A named thing in the scene: a transform, a tag, a layer, an active flag and components.
class GameObject final : public Object {
public:
    /// A new active object at the root of the active scene.
    static GameObject* Create(const std::string& name = "GameObject");
    /// A new object under `parent` (local placement identity).
    static GameObject* Create(const std::string& name, Transform* parent);
    /// A prototype object: outside every scene, never called, never found by
    /// queries. Templates are made of these; Instantiate copies them into the world.
    static GameObject* CreatePrototype(const std::string& name = "GameObject");

    ~GameObject() override;

    const std::string& GetName() const override { return name_; }
    const std::string& name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& t) { tag_ = t; }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        if (layer_ == layer) return;
        layer_ = layer;
        ++layerChanges_;
    }
    /// Counts layer changes of any object: lists kept by layer are rebuilt when it moves.
    static uint64_t LayerChanges() { return layerChanges_; }

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_ && !IsDestroyed(); }
    void SetActive(bool value);

    /// 0 for objects that survive scene loads, the scene's id otherwise, -1 for prototypes.
    int sceneId() const { return sceneId_; }
    bool IsPrototype() const { return sceneId_ < 0; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// Attach an already-made component (templates and cloning use this).
    Component* AddComponentInstance(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    /// The component as a T, or nothing. Look-ups run per frame and for every
    /// object built, and a failing dynamic_cast walks the class tree comparing type
    /// names as strings. A final class is its own exact type, so one comparison of
    /// the type answers; for any other T the answer depends on the component's
    /// class alone, so it is remembered per class (IsA).
    template <class T> static T* As(Component* c) {
        if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return IsA<T>(c) ? dynamic_cast<T*>(c) : nullptr;
    }
    /// Whether the component is a T, with the answer kept per component class.
    template <class T> static bool IsA(Component* c) {
        if constexpr (std::is_final_v<T>) {
            return typeid(*c) == typeid(T);
        } else {
            thread_local std::unordered_map<const std::type_info*, bool> known;
            const std::type_info* type = &typeid(*c);
            auto it = known.find(type);
            if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
            return it->second;
        }
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto p = As<T>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto p = As<T>(c.get())) out.push_back(p);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !IsPrototype()) return nullptr;
        if (auto p = GetComponent<T>()) return p;
        for (Transform* t : transform_->children())
            if (auto p = t->gameObject()->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->ParentObject())
            if (includeInactive || g->activeInHierarchy() || g->IsPrototype())
                if (auto p = g->GetComponent<T>()) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* g = this; g; g = g->ParentObject())
            if (includeInactive || g->activeInHierarchy() || g->IsPrototype())
                for (T* p : g->GetComponents<T>()) out.push_back(p);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return components_; }

    /// Sends a named message to every enabled behaviour on this object; returns
    /// whether one handled it.
    bool SendMessage(const std::string& message, const std::any& arg = {});

    GameObject* ParentObject() const;

private:
    friend class World;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject*);
    GameObject(const std::string& name, int sceneId);
    Component* Attach(std::unique_ptr<Component> c);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy() && !IsPrototype()) return;
        for (T* p : GetComponents<T>()) out.push_back(p);
        for (Transform* t : transform_->children()) t->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    int sceneId_ = 0;
    size_t objectIndex_ = SIZE_MAX;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const { return gameObject_->GetComponentsInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return gameObject_->GetComponentInParent<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInParent(bool inc) const { return gameObject_->GetComponentsInParent<T>(inc); }

/// Marks an object (with its children) or a component for destruction at the end of the frame.
void Destroy(Object* obj);
/// Frees at once (scene unloading and tests; never from inside the object's own callbacks).
void DestroyImmediate(Object* obj);
/// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* obj);

} // namespace Engine
