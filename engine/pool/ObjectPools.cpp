/*
 * Lends out copies of prototype objects and takes them back for reuse. The Spawn forms end in
 * Take, which picks a free copy or has MakeCopy build one, places it, activates it and notifies
 * it; Despawn and DespawnAll return copies through PutAway. copies_ holds the state of a copy by
 * instance id, while a Pool lists the ids made from one prototype, so the two must agree.
 * Activation and the pool callbacks run outside code that may spawn, despawn or destroy, so flags
 * are set before such calls and liveness is tested after them.
 */
#include "engine/pool/ObjectPools.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/TemplateRef.h"

namespace Engine {

// The initialiser of the static both creates and registers the set, so it is registered once
// however often Get is called.
ObjectPools& ObjectPools::Get() {
    static ObjectPools* p = [] {
        auto* pools = new ObjectPools();
        Systems::Register(pools, 0);
        return pools;
    }();
    return *p;
}

ObjectPools::ObjectPools() { SetInstantiator({}); }

// An empty function selects the default copier, which is how the constructor installs it.
// instantiate_ is therefore callable whenever MakeCopy uses it without a check.
void ObjectPools::SetInstantiator(Instantiator make) {
    if (make) instantiate_ = std::move(make);
    else instantiate_ = [](GameObject* prototype) { return Instantiate(prototype); };
}

namespace {
// Logs the template's path, which Take could not report from a null prototype. The callers below
// return null at once, so a missing template gives one error from the pool and not two.
GameObject* RootOf(const TemplateRef& t) {
    GameObject* root = t.Root();
    if (!root) LogError("ObjectPools: cannot spawn '" + t.Path() + "': the template is not there");
    return root;
}
} // namespace

GameObject* ObjectPools::Spawn(const TemplateRef& t) {
    GameObject* root = RootOf(t);
    return root ? Spawn(root) : nullptr;
}
GameObject* ObjectPools::Spawn(const TemplateRef& t, Transform* parent, bool worldPositionStays) {
    GameObject* root = RootOf(t);
    return root ? Spawn(root, parent, worldPositionStays) : nullptr;
}
GameObject* ObjectPools::Spawn(const TemplateRef& t, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    GameObject* root = RootOf(t);
    return root ? Spawn(root, position, rotation, parent) : nullptr;
}

// Made on first need, and made again if the holder was destroyed or Forget dropped it, so ask for
// it each time and do not keep the pointer.
Transform* ObjectPools::Root() {
    if (GameObject* r = root_.Get()) return r->transform();
    GameObject* r = GameObject::Create("[Pooled objects]");
    r->SetActive(false);   // keeps put-away copies out of every query
    root_ = r;
    return r->transform();
}

void ObjectPools::Notify(GameObject* go, bool spawned) {
    for (IPoolable* p : go->GetComponentsInChildren<IPoolable>(false)) {
        if (spawned) p->OnSpawned();
        else p->OnDespawned();
    }
}

GameObject* ObjectPools::MakeCopy(GameObject* prototype, Pool& pool) {
    GameObject* go = instantiate_(prototype);
    if (!go) {
        LogError("ObjectPools: copying '" + prototype->name() + "' failed");
        return nullptr;
    }
    // Enters the copy as not spawned with serial 0, which no spawn uses because nextSerial_ starts
    // at 1. Take marks it as out; Prewarm leaves it free.
    copies_[go->GetInstanceID()] = Copy{Ref<GameObject>(go), prototype->GetInstanceID(), false, 0};
    pool.copies.push_back(go->GetInstanceID());
    return go;
}

GameObject* ObjectPools::Take(GameObject* prototype, Transform* parent, bool placeAtLocal, bool worldStays,
                              const glm::vec3* position, const glm::quat* rotation) {
    if (!IsAlive(prototype)) {
        LogError("ObjectPools: cannot spawn from a template that is gone");
        return nullptr;
    }
    // Adding to an unordered_map does not move its elements, so this reference stays valid if the
    // copier spawns from another prototype and adds a pool.
    Pool& pool = pools_[prototype->GetInstanceID()];
    pool.prototype = prototype;
    GameObject* go = nullptr;
    bool fresh = false;
    // A free copy, if one is still alive (a copy destroyed with its parent is dropped).
    for (auto it = pool.copies.begin(); it != pool.copies.end();) {
        // Walks the ids in creation order and clears dead ones on the way. With 11 destroyed, 12
        // out and 13 free, 11 leaves both containers, 12 is passed over and 13 is taken.
        auto c = copies_.find(*it);
        GameObject* obj = c == copies_.end() ? nullptr : c->second.object.Get();
        if (!obj) {
            if (c != copies_.end()) copies_.erase(c);
            it = pool.copies.erase(it);
            continue;
        }
        if (!c->second.spawned) {
            go = obj;
            break;
        }
        ++it;
    }
    if (!go) {
        go = MakeCopy(prototype, pool);
        if (!go) return nullptr;
        fresh = true;
    }
    Copy& copy = copies_[go->GetInstanceID()];
    // Marked before activation, so a component that spawns the same prototype while being enabled
    // cannot be handed this copy again.
    copy.spawned = true;
    // Tells one spawn of a copy from the next: a delayed despawn asked for under serial 7 does
    // nothing once the copy is out again under serial 9.
    copy.serial = nextSerial_++;

    // Place it while inactive, so OnEnable sees it where it belongs.
    if (!fresh) go->SetActive(false);
    Transform* t = go->transform();
    Transform* pt = prototype->transform();
    // At the root, local and world placement are the same, so the template's values are set there
    // and kept while the parent is attached. With the template at x = 2 and a plain parent at x =
    // 10, the copy stays at world x = 2; the other branch would put it at 12.
    if (worldStays && parent) {
        t->SetParent(nullptr, false);
        t->SetLocalPosition(pt->localPosition());
        t->SetLocalRotation(pt->localRotation());
        t->SetLocalScale(pt->localScale());
        t->SetParent(parent, true);
    } else {
        t->SetParent(parent, false);
        // A reused copy may have been moved or scaled in its last life. Only the transform of its
        // top object is restored here; other changed state is left to the copy's own components,
        // for instance in OnSpawned.
        t->SetLocalScale(pt->localScale());
        if (placeAtLocal) {
            t->SetLocalPosition(pt->localPosition());
            t->SetLocalRotation(pt->localRotation());
        } else {
            // Set after parenting, so the requested world placement is not shifted by the parent.
            t->SetPositionAndRotation(*position, *rotation);
        }
    }
    // A fresh copy that is already active needs no call; a reused one, or one copied from an
    // inactive prototype, is switched on here.
    if (!go->activeSelf() || !fresh) go->SetActive(true);
    // Enabling can run code that destroys the copy, and so can OnSpawned below; in both cases the
    // caller gets null.
    if (!IsAlive(go)) return nullptr;
    Notify(go, true);
    return IsAlive(go) ? go : nullptr;
}

GameObject* ObjectPools::Spawn(GameObject* prototype) { return Take(prototype, nullptr, true, false, nullptr, nullptr); }

GameObject* ObjectPools::Spawn(GameObject* prototype, Transform* parent, bool worldPositionStays) {
    return Take(prototype, parent, true, worldPositionStays, nullptr, nullptr);
}

// The only form that passes placeAtLocal as false, and the only one with position and rotation
// pointers, which Take dereferences in just that case.
GameObject* ObjectPools::Spawn(GameObject* prototype, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return Take(prototype, parent, false, false, &position, &rotation);
}

void ObjectPools::PutAway(Copy& c) {
    GameObject* go = c.object.Get();
    // Cleared before the callbacks, so a component that despawns its own object from OnDespawned
    // gets the warning and does not recurse.
    c.spawned = false;
    if (!go) return;
    Notify(go, false);
    if (!IsAlive(go)) return;
    go->SetActive(false);
    // Moved out from under its old parent, so that destroying that parent does not take the free
    // copy with it. The local values it keeps do not matter, as Take sets them again.
    go->transform()->SetParent(Root(), false);
}

bool ObjectPools::Despawn(GameObject* copy, double delay) {
    if (!IsAlive(copy)) return false;
    auto it = copies_.find(copy->GetInstanceID());
    if (it == copies_.end()) {
        LogWarning("ObjectPools: '" + copy->name() + "' did not come from a pool; destroying it");
        Destroy(copy);
        return false;
    }
    Copy& c = it->second;
    if (!c.spawned) {
        LogWarning("ObjectPools: '" + copy->name() + "' is already despawned");
        return false;
    }
    uint64_t id = copy->GetInstanceID();
    if (delay > 0) {
        // A new delay replaces the wait for the same spawn, whether shorter or longer: asking for
        // 5 seconds and then 1 leaves a single entry with 1 second to go.
        for (Delayed& d : delayed_)
            if (d.copyId == id && d.serial == c.serial) {
                d.remaining = delay;
                return true;
            }
        delayed_.push_back({id, c.serial, delay});
        return true;
    }
    // A zero or negative delay puts the copy away now, so its pending waits are dropped first.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [id](const Delayed& d) { return d.copyId == id; }),
                   delayed_.end());
    PutAway(c);
    return true;
}

void ObjectPools::Advance(double deltaTime) {
    if (delayed_.empty()) return;
    // Due entries are moved out before any is acted on, because Despawn erases from delayed_ and
    // callbacks may add to it, which would break the loop above. A wait of 0.5 with steps of 0.3
    // falls due on the second call.
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        it->remaining -= deltaTime;
        if (it->remaining <= 0) {
            due.push_back(*it);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Delayed& d : due) {
        auto it = copies_.find(d.copyId);
        // Only the spawn it was asked for: a copy put away and spawned again since is left alone.
        if (it == copies_.end() || !it->second.spawned || it->second.serial != d.serial) continue;
        if (GameObject* go = it->second.object.Get()) Despawn(go);
    }
}

void ObjectPools::DespawnAll() {
    delayed_.clear();
    // Ids are gathered first, since callbacks in PutAway may change copies_ during the walk; each
    // id is then looked up again. A copy newly spawned by such a callback is not in the list and
    // stays out.
    std::vector<uint64_t> ids;
    for (auto& [id, c] : copies_)
        if (c.spawned) ids.push_back(id);
    std::sort(ids.begin(), ids.end());   // creation order, so runs repeat
    for (uint64_t id : ids) {
        auto it = copies_.find(id);
        if (it != copies_.end() && it->second.spawned) PutAway(it->second);
    }
}

void ObjectPools::Prewarm(GameObject* prototype, int count) {
    if (!IsAlive(prototype)) return;
    Pool& pool = pools_[prototype->GetInstanceID()];
    pool.prototype = prototype;
    // count is the number of free copies wanted, not the number to add: with 2 free, a count of 5
    // makes 3 more. Copies that are out do not count.
    int have = AvailableCount(prototype);
    for (int i = have; i < count; ++i) {
        GameObject* go = MakeCopy(prototype, pool);
        // Stops at the first failure; copies already made stay in the pool.
        if (!go) return;
        go->SetActive(false);
        go->transform()->SetParent(Root(), false);
    }
}

bool ObjectPools::IsSpawned(const GameObject* copy) const {
    if (!IsAlive(copy)) return false;
    auto it = copies_.find(copy->GetInstanceID());
    return it != copies_.end() && it->second.spawned;
}

// True for copies that are out and for those waiting; a live object that gives false here is one
// Despawn would destroy.
bool ObjectPools::IsPooled(const GameObject* copy) const {
    return IsAlive(copy) && copies_.count(copy->GetInstanceID()) > 0;
}

int ObjectPools::SpawnedCount(const GameObject* prototype) const { return CountCopies(prototype, true); }

int ObjectPools::AvailableCount(const GameObject* prototype) const { return CountCopies(prototype, false); }

int ObjectPools::CountCopies(const GameObject* prototype, bool spawned) const {
    if (!prototype) return 0;
    auto p = pools_.find(prototype->GetInstanceID());
    if (p == pools_.end()) return 0;
    int n = 0;
    for (uint64_t id : p->second.copies) {
        auto c = copies_.find(id);
        // Destroyed copies are skipped but stay listed, since this method is const; Take removes
        // them when it next walks the pool.
        if (c != copies_.end() && c->second.spawned == spawned && c->second.object.Get()) ++n;
    }
    return n;
}

// Drops the records without destroying any object, so a copy that is still alive afterwards counts
// as a stranger to Despawn. nextSerial_ keeps running, so serials are not reused, and the chosen
// instantiator stays.
void ObjectPools::Forget() {
    pools_.clear();
    copies_.clear();
    delayed_.clear();
    root_ = nullptr;
}

} // namespace Engine
