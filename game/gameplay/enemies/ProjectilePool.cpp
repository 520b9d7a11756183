/*
 * Hands out copies of projectile templates and takes them back for reuse. `copies` holds a record
 * for each copy and `free` lists, per template, the ids waiting for reuse; Spawn pops from that
 * list or instantiates, and Despawn puts the id back. References are weak, so a copy destroyed
 * elsewhere reads empty and is dropped or skipped when met. The state is one static without a
 * lock, so calls must come from one thread.
 */
#include "game/gameplay/enemies/ProjectilePool.h"

#include <unordered_map>
#include <vector>

#include "core/util/Log.h"
#include "engine/core/Object.h"
#include "engine/scene/Instantiate.h"

namespace ProjectilePool {
namespace {

struct Copy {
    Engine::Ref<Engine::GameObject> object;
    // Lets Despawn find the right free list from the copy alone.
    uint64_t prototypeId = 0;
    bool spawned = false;
};

struct State {
    std::unordered_map<uint64_t, Copy> copies;                   // by the copy's instance id
    std::unordered_map<uint64_t, std::vector<uint64_t>> free;    // by the prototype's instance id
    Engine::Ref<Engine::GameObject> root;
};

State& S() {
    static State state;
    return state;
}

Engine::Transform* Root() {
    State& s = S();
    // Made on first need, and again if the earlier root was destroyed.
    if (!s.root) s.root.Reset(Engine::GameObject::Create("ProjectilePool"));
    return s.root->transform();
}

void Notify(Engine::GameObject* go, bool spawned) {
    // Copies: a callback may despawn or move its own object.
    const auto behaviours = go->GetComponentsInChildren<Engine::Behaviour>(true);
    std::vector<Engine::Ref<Engine::Behaviour>> refs(behaviours.begin(), behaviours.end());
    // A behaviour destroyed by an earlier callback reads as null, which dynamic_cast passes on as
    // null, so it is skipped.
    for (const auto& ref : refs)
        if (auto* p = dynamic_cast<IPooledProjectile*>(ref.Get())) spawned ? p->OnSpawned() : p->OnDespawned();
}

} // namespace

Engine::GameObject* Spawn(Engine::GameObject* prototype, Engine::Transform* parent) {
    if (!Engine::IsAlive(prototype)) return nullptr;
    State& s = S();
    Engine::GameObject* copy = nullptr;
    auto& free = s.free[prototype->GetInstanceID()];
    // Last in, first out, dropping dead ids on the way: with 7 and 9 waiting and 9 destroyed, 9 is
    // erased and 7 is reused.
    while (!free.empty() && !copy) {
        const uint64_t id = free.back();
        free.pop_back();
        auto it = s.copies.find(id);
        if (it == s.copies.end()) continue;
        if (Engine::GameObject* go = it->second.object.Get()) {
            copy = go;
            it->second.spawned = true;
        } else {
            s.copies.erase(it);   // gone with its scene
        }
    }
    if (copy) {
        Engine::Transform* t = copy->transform();
        t->SetParent(parent, false);
        const Engine::Transform* p = prototype->transform();
        t->SetLocalPosition(p->localPosition());
        t->SetLocalRotation(p->localRotation());
        t->SetLocalScale(p->localScale());
        // Activated only once placed, so nothing wakes at the spot of the last flight.
        copy->SetActive(true);
    } else {
        copy = Engine::Instantiate(prototype, parent, false);
        if (!copy) return nullptr;
        // Recorded before Notify, so a copy that despawns itself in OnSpawned is already known to
        // the pool.
        s.copies[copy->GetInstanceID()] = Copy{Engine::Ref<Engine::GameObject>(copy), prototype->GetInstanceID(), true};
    }
    Notify(copy, true);
    return copy;
}

bool Despawn(Engine::GameObject* copy) {
    if (!Engine::IsAlive(copy)) return false;
    State& s = S();
    auto it = s.copies.find(copy->GetInstanceID());
    if (it == s.copies.end()) {
        Tolvar::Core::Log::Warning(Tolvar::Core::Log::Of<IPooledProjectile>(),
                                   "Despawn: \"" + copy->name() + "\" is from no pool; destroyed");
        Engine::Destroy(copy);
        return false;
    }
    if (!it->second.spawned) return false;
    // Cleared before the callbacks, so a nested Despawn of the same copy returns false.
    it->second.spawned = false;
    // Copied out because a callback may spawn, and a growing map invalidates the iterator.
    const uint64_t prototypeId = it->second.prototypeId;
    Notify(copy, false);
    copy->SetActive(false);
    copy->transform()->SetParent(Root(), false);
    // Listed last, so a spawn made inside OnDespawned cannot pick this copy while it is being put
    // away.
    s.free[prototypeId].push_back(copy->GetInstanceID());
    return true;
}

bool IsSpawned(const Engine::GameObject* copy) {
    if (!Engine::IsAlive(copy)) return false;
    auto it = S().copies.find(copy->GetInstanceID());
    return it != S().copies.end() && it->second.spawned;
}

int SpawnedCount(const Engine::GameObject* prototype) {
    if (!prototype) return 0;
    int n = 0;
    // A copy destroyed while out still has its flag set, so the reference is tested too.
    for (const auto& [id, c] : S().copies)
        if (c.spawned && c.prototypeId == prototype->GetInstanceID() && c.object) ++n;
    return n;
}

// Destroys no objects; a copy still in the scene is afterwards a stranger to Despawn.
void Forget() {
    State& s = S();
    s.copies.clear();
    s.free.clear();
    s.root.Reset();
}

} // namespace ProjectilePool
