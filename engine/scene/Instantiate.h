#pragma once
// Copies of live objects and of templates.
//
// A copy is the original's object with all its children and the registered fields
// of every component. References that point into the copied hierarchy are moved
// to the copies; references that point outside it are kept as they are. The whole
// copy is built inactive first, references are remapped, and only then is it
// activated, so every copied behaviour's Awake and OnEnable (in hierarchy preorder)
// sees a complete hierarchy with its references already in place.
//
// An object carrying a component type that is not registered cannot be copied:
// Instantiate logs an error naming the type and returns null (nothing is built).
// Copies keep the original's names.
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"

namespace Engine {

namespace detail {
struct Placement {
    enum class Mode {
        Original,          ///< at the root, at the original's world position and rotation
        World,             ///< at the root, at `position` / `rotation`
        Parent,            ///< under `parent`, keeping the original's local placement
        ParentWorldStays,  ///< under `parent`, keeping the original's world placement
        WorldUnderParent,  ///< under `parent`, at world `position` / `rotation`
    };
    Mode mode = Mode::Original;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Transform* parent = nullptr;
};
/// The engine of every form below. When `find` is an object or component of the
/// original's hierarchy, its copy is returned through `found` (null if a callback destroyed it).
GameObject* InstantiateImpl(const GameObject* original, const Placement& placement, const Object* find = nullptr,
                            Object** found = nullptr);
} // namespace detail

/// A copy at the root of the active scene, placed where the original is in the world.
inline GameObject* Instantiate(const GameObject* original) { return detail::InstantiateImpl(original, {}); }
/// A copy at the root, at a world position and rotation.
inline GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation) {
    return detail::InstantiateImpl(original, {detail::Placement::Mode::World, position, rotation, nullptr});
}
/// A copy under `parent`: with worldPositionStays false the original's local placement
/// becomes the copy's local placement; with true the copy keeps the original's world placement.
inline GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays = false) {
    return detail::InstantiateImpl(original, {worldPositionStays ? detail::Placement::Mode::ParentWorldStays
                                                                 : detail::Placement::Mode::Parent,
                                              {}, {1, 0, 0, 0}, parent});
}
/// A copy under `parent` at a world position and rotation.
inline GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return detail::InstantiateImpl(original, {detail::Placement::Mode::WorldUnderParent, position, rotation, parent});
}

// Templates: the same forms, copying the template's root.
inline GameObject* Instantiate(const Template& t) { return Instantiate(t.Root()); }
inline GameObject* Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation) {
    return Instantiate(t.Root(), position, rotation);
}
inline GameObject* Instantiate(const Template& t, Transform* parent, bool worldPositionStays = false) {
    return Instantiate(t.Root(), parent, worldPositionStays);
}
inline GameObject* Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return Instantiate(t.Root(), position, rotation, parent);
}

// Components: copies the component's object (with its children) and returns the
// copy of the component. The forms match the ones above.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* InstantiateComponent(const T* original, const detail::Placement& placement) {
    Object* found = nullptr;
    detail::InstantiateImpl(original ? original->gameObject() : nullptr, placement, original, &found);
    return static_cast<T*>(static_cast<Component*>(found));
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original) {
    return InstantiateComponent(original, {});
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, const glm::vec3& position, const glm::quat& rotation) {
    return InstantiateComponent(original, {detail::Placement::Mode::World, position, rotation, nullptr});
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, Transform* parent, bool worldPositionStays = false) {
    return InstantiateComponent(original, {worldPositionStays ? detail::Placement::Mode::ParentWorldStays
                                                              : detail::Placement::Mode::Parent,
                                           {}, {1, 0, 0, 0}, parent});
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    return InstantiateComponent(original, {detail::Placement::Mode::WorldUnderParent, position, rotation, parent});
}

/// Copies several roots as one group into the active scene: references between them
/// are remapped too, and nothing is activated before all of them are built. Roots are
/// activated in order (scene loading uses this). On failure nothing is built and the
/// result is empty.
std::vector<GameObject*> InstantiateGroup(const std::vector<const GameObject*>& originals);

} // namespace Engine
