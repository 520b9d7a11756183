#pragma once
// Pools of template copies for objects that come and go many times a level
// (bullets, effects, floating texts). Spawning reuses a despawned copy when one
// is free; despawning deactivates the copy and keeps it for the next spawn.
// Behaviours on a copy that implement IPoolable hear OnSpawned after it is
// placed and activated, and OnDespawned before it is put away.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Systems.h"

namespace Engine {

class TemplateRef;

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawned() {}
    virtual void OnDespawned() {}
};

class ObjectPools final : public ISystem {
public:
    /// The one pool set; registers itself with the frame loop's systems on first use.
    static ObjectPools& Get();

    const char* SystemName() const override { return "ObjectPools"; }
    void OnLateUpdate(double deltaTime) override { Advance(deltaTime); }
    void OnSceneChanged() override { Forget(); }

    /// How a new copy of a template is made (Instantiate unless set; null
    /// restores that).
    using Instantiator = std::function<GameObject*(GameObject* prototype)>;
    void SetInstantiator(Instantiator make);

    /// At the template's own placement, at the root.
    GameObject* Spawn(GameObject* prototype);
    /// Under `parent` at the template's local placement (or, with
    /// `worldPositionStays`, at its placement in world terms).
    GameObject* Spawn(GameObject* prototype, Transform* parent, bool worldPositionStays = false);
    /// At a world position and rotation, optionally under `parent`.
    GameObject* Spawn(GameObject* prototype, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
    /// The same forms for a template named by a field ("Effects/BulletHole").
    GameObject* Spawn(const TemplateRef& t);
    GameObject* Spawn(const TemplateRef& t, Transform* parent, bool worldPositionStays = false);
    GameObject* Spawn(const TemplateRef& t, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
    /// The same, handing back the copy's component of the template's type.
    template <class T, class... Args>
        requires std::is_base_of_v<Component, T>
    T* Spawn(T* prototypeComponent, Args&&... args) {
        if (!prototypeComponent) return nullptr;
        GameObject* go = Spawn(prototypeComponent->gameObject(), std::forward<Args>(args)...);
        return go ? go->template GetComponent<T>() : nullptr;
    }

    /// Puts a spawned copy away now, or after `delay` seconds of game time (a
    /// later despawn of the same spawn cancels the wait). A copy that is already
    /// away stays so, with a warning; an object from no pool is destroyed, with a
    /// warning. Returns whether the copy was (or will be) put away.
    bool Despawn(GameObject* copy, double delay = 0);
    /// Every spawned copy of every pool.
    void DespawnAll();
    /// Makes copies ahead of time so the first spawns do not have to.
    void Prewarm(GameObject* prototype, int count);

    bool IsSpawned(const GameObject* copy) const;
    bool IsPooled(const GameObject* copy) const;
    int SpawnedCount(const GameObject* prototype) const;
    int AvailableCount(const GameObject* prototype) const;

    /// Runs the delayed despawns (the frame loop calls this in late update).
    void Advance(double deltaTime);
    /// Forgets every pool (their copies went with the scene); for tests too.
    void Forget();

private:
    ObjectPools();
    /// Live copies of `prototype` that are out in the scene (spawned) or waiting in the pool.
    int CountCopies(const GameObject* prototype, bool spawned) const;
    struct Copy {
        Ref<GameObject> object;
        uint64_t prototypeId = 0;
        bool spawned = false;
        uint64_t serial = 0;
    };
    struct Pool {
        Ref<GameObject> prototype;
        std::vector<uint64_t> copies;   // instance ids, creation order
    };
    struct Delayed {
        uint64_t copyId;
        uint64_t serial;
        double remaining;
    };

    GameObject* Take(GameObject* prototype, Transform* parent, bool placeAtLocal, bool worldStays,
                     const glm::vec3* position, const glm::quat* rotation);
    GameObject* MakeCopy(GameObject* prototype, Pool& pool);
    void PutAway(Copy& c);
    Transform* Root();
    static void Notify(GameObject* go, bool spawned);

    Instantiator instantiate_;
    std::unordered_map<uint64_t, Pool> pools_;   // by prototype instance id
    std::unordered_map<uint64_t, Copy> copies_;  // by copy instance id
    std::vector<Delayed> delayed_;
    Ref<GameObject> root_;
    uint64_t nextSerial_ = 1;
};

} // namespace Engine
