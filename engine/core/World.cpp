/*
 * Keeps ownership of game objects and drives their lifetime: adoption, activation, start,
 * per-frame passes and freeing, with the application's quit and signal hooks at the end.
 * Generation-checked handles let code hold a reference across callbacks that may free its target.
 * Destruction has two steps, marking and then freeing, and a free leaves a null hole in the lists,
 * so loops running by index stay valid. CompactLists closes the holes, and callers that may run
 * inside a pass first check that passDepth_ is zero. A behaviour goes through Awake, OnEnable, a
 * queued Start and then the update passes; flags on the behaviour keep these calls from repeating.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <unordered_set>

#include "engine/platform/Log.h"

namespace Engine {

World& World::Get() {
    static World* world = new World();   // never destroyed: objects may outlive static teardown
    return *world;
}

// --- Registry -----------------------------------------------------------------

void World::RegisterObject(Object* o) {
    // Freed slots are reused before the table grows. The handle pairs the slot with its current
    // generation: if the object in slot 5 had generation 1, the next one there gets {5, 2}, and an
    // old {5, 1} stops resolving.
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[slot].obj = o;
    o->handle_ = ObjectHandle{slot, slots_[slot].gen};
    o->instanceId_ = nextInstanceId_++;
}

void World::UnregisterObject(Object* o) {
    uint32_t slot = o->handle_.slot;
    // An object that does not hold the slot its handle names changes nothing, so another object's
    // slot cannot be released by mistake.
    if (slot == 0 || slot >= slots_.size() || slots_[slot].obj != o) return;
    slots_[slot].obj = nullptr;
    // The generation moves on before the slot is offered for reuse, which invalidates the handles
    // still held to the old object.
    ++slots_[slot].gen;
    freeSlots_.push_back(slot);
    o->handle_ = {};
}

// Also returns objects that are marked destroyed but not yet freed, which the freeing code depends
// on; Resolve hides those. Slot 0 stands for no object.
Object* World::ResolveAny(ObjectHandle h) const {
    if (h.slot == 0 || h.slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.slot];
    return s.gen == h.gen ? s.obj : nullptr;
}

Object* World::Resolve(ObjectHandle h) const {
    Object* o = ResolveAny(h);
    return o && !o->destroyed_ ? o : nullptr;
}

// --- Objects and components ------------------------------------------------------

GameObject* World::AdoptObject(std::unique_ptr<GameObject> go) {
    // Taken before the move below, which leaves `go` empty.
    GameObject* raw = go.get();
    if (!raw->IsPrototype()) {
        raw->objectIndex_ = objects_.size();
        objects_.push_back(std::move(go));
    } else {
        prototypes_.push_back(std::move(go));
        raw->objectIndex_ = prototypes_.size() - 1;
    }
    auto t = std::unique_ptr<Transform>(new Transform());
    raw->transform_ = t.get();
    t->gameObject_ = raw;
    raw->components_.push_back(std::move(t));
    // Registered directly instead of through OnComponentAttached, so adoption triggers no
    // activation callbacks.
    RegisterComponent(raw->transform_);
    // No parent is set at this point, so the object's own flag decides. A prototype stays inactive
    // whatever that flag says.
    raw->activeInHierarchy_ = !raw->IsPrototype() && raw->activeSelf_;
    return raw;
}

void World::RegisterComponent(Component* c) {
    c->creationOrder_ = nextCreationOrder_++;
    // A prototype's component gets a creation order but no place in the lists, so the passes do
    // not reach it. The freeing code tests each index against SIZE_MAX before using it.
    if (c->gameObject_->IsPrototype()) return;
    c->componentIndex_ = components_.size();
    components_.push_back(c);
    if (auto* b = c->AsBehaviour()) {
        b->behaviourIndex_ = behaviours_.size();
        behaviours_.push_back(b);
    }
}

void World::OnComponentAttached(Component* c) {
    RegisterComponent(c);
    GameObject* go = c->gameObject_;
    // Under an inactive owner Awake is put off; ActivationChanged makes the call once the owner
    // becomes active.
    if (!go->activeInHierarchy_) return;
    if (auto* b = c->AsBehaviour()) {
        if (!b->awoken_) {
            // Set before the call, so an activation change made inside Awake does not run Awake a
            // second time.
            b->awoken_ = true;
            b->Awake();
        }
        // Awake may have destroyed or disabled the behaviour or switched off its owner, so all
        // three are checked again.
        if (!b->IsDestroyed() && b->enabled_ && go->activeInHierarchy()) ActivateBehaviour(b);
    } else {
        c->OnOwnerActivated();
    }
}

// enabledCalled_ pairs each OnEnable with one OnDisable, so repeated calls do nothing.
void World::ActivateBehaviour(Behaviour* b) {
    if (b->enabledCalled_ || b->IsDestroyed()) return;
    b->enabledCalled_ = true;
    b->OnEnable();
    // OnEnable may itself have disabled the behaviour, hence the last test. startQueued_ prevents
    // a duplicate entry when a behaviour is disabled and enabled again before its Start has run.
    if (!b->started_ && !b->startQueued_ && b->enabledCalled_) {
        b->startQueued_ = true;
        pendingStart_.push_back(b);
    }
}

void World::DeactivateBehaviour(Behaviour* b) {
    if (!b->enabledCalled_) return;
    // Cleared before OnDisable, so a nested deactivation returns at once.
    b->enabledCalled_ = false;
    b->OnDisable();
    // Observers last, so that anything the behaviour started in OnDisable stops too.
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnBehaviourDisabled(*b);
}

namespace {
// Lists a parent before its children. ActivationChanged needs that order to settle flags, and
// FreeObject walks it backwards to free children first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* t : go->transform()->children()) CollectSubtree(t->gameObject(), out);
}
} // namespace

void World::ActivationChanged(GameObject* root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // First settle every flag (parents come before children in the list), then
    // call back, so callbacks see a consistent hierarchy.
    std::vector<std::pair<GameObject*, bool>> changed;
    for (GameObject* go : subtree) {
        GameObject* p = go->ParentObject();
        // The parent's flag is already up to date here if the parent is in the subtree. Switching
        // off a root turns a child with activeSelf_ set from true to false and lists it as
        // changed; a child that was off by itself stays false and gets no callback.
        bool now = !go->IsPrototype() && !go->destroyed_ && go->activeSelf_ && (!p || p->activeInHierarchy_);
        if (now != go->activeInHierarchy_) {
            go->activeInHierarchy_ = now;
            changed.emplace_back(go, now);
        }
    }
    for (auto& [go, becameActive] : changed) {
        ObjectHandle h = go->Handle();
        for (size_t i = 0; i < go->components_.size(); ++i) {
            if (ResolveAny(h) != go) return;   // freed by a callback
            if (go->activeInHierarchy_ != becameActive) break;   // flipped back by a callback
            Component* c = go->components_[i].get();
            if (c->IsDestroyed()) continue;
            if (auto* b = c->AsBehaviour()) {
                if (becameActive) {
                    if (!b->awoken_) {
                        b->awoken_ = true;
                        b->Awake();
                    }
                    // Tested again because Awake may have disabled the behaviour or deactivated
                    // its owner; ActivateBehaviour itself rejects a destroyed one.
                    if (b->enabled_ && go->activeInHierarchy_) ActivateBehaviour(b);
                } else {
                    DeactivateBehaviour(b);
                }
            } else if (c != go->transform_) {
                if (becameActive) c->OnOwnerActivated();
                else c->OnOwnerDeactivated();
            }
        }
    }
}

void World::ParentChanged(GameObject* go) {
    GameObject* p = go->ParentObject();
    // The whole subtree takes over the new parent's scene before any activation callback runs. An
    // object detached to the root keeps the scene id it had.
    if (p && p->sceneId_ != go->sceneId_) {
        std::vector<GameObject*> subtree;
        CollectSubtree(go, subtree);
        for (GameObject* g : subtree) g->sceneId_ = p->sceneId_;
    }
    ActivationChanged(go);
}

// --- Destruction -------------------------------------------------------------------

void World::MarkDestroyed(Object* o) {
    // A second mark is ignored, so an object enters the destroy queue once.
    if (!o || o->destroyed_) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        std::vector<GameObject*> subtree;
        CollectSubtree(go, subtree);
        // The flags of the whole subtree are set before the first observer is told, so an observer
        // looking at a relative sees it marked as well.
        for (GameObject* g : subtree) {
            g->destroyed_ = true;
            for (auto& c : g->components_) c->destroyed_ = true;
        }
        for (GameObject* g : subtree) {
            for (size_t i = 0; i < observers_.size(); ++i) {
                for (auto& c : g->components_) observers_[i]->OnDestroyMarked(*c);
                observers_[i]->OnDestroyMarked(*g);
            }
        }
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        // Refused before the flag is set, so the transform stays usable; it goes when its game
        // object is freed.
        if (dynamic_cast<Transform*>(c)) {
            LogError("World: a Transform cannot be destroyed on its own ('" + c->GetName() + "')");
            return;
        }
        c->destroyed_ = true;
        for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnDestroyMarked(*c);
    }
    // Only the object passed in is queued, since FreeObject collects the descendants itself.
    destroyQueue_.push_back(o);
    destroyHandles_.push_back(o->Handle());
}

void World::FreeObject(GameObject* go) {
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    std::vector<ObjectHandle> handles;
    for (GameObject* g : subtree) handles.push_back(g->Handle());

    // Final OnDisable for everything that was enabled, then OnDestroy for everything awoken.
    for (GameObject* g : subtree) {
        // Saved before the flag is cleared, because components that are not behaviours have no
        // enabled flag of their own to tell whether they need the deactivation call.
        bool wasActive = g->activeInHierarchy_;
        g->activeInHierarchy_ = false;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (auto* b = c->AsBehaviour()) DeactivateBehaviour(b);
            else if (wasActive && c != g->transform_) c->OnOwnerDeactivated();
        }
    }
    for (GameObject* g : subtree)
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = g->components_[i]->AsBehaviour())
                if (b->awoken_) { b->awoken_ = false; b->OnDestroy(); }
    // Observers hear of the free while the components and objects still exist, after the last
    // OnDisable and OnDestroy calls.
    for (GameObject* g : subtree)
        for (size_t i = 0; i < observers_.size(); ++i) {
            for (auto& c : g->components_) observers_[i]->OnFreed(*c);
            observers_[i]->OnFreed(*g);
        }

    // Only the top of the subtree has a parent that survives, so that parent's child list is the
    // one needing an erase.
    if (Transform* p = go->transform_->parent_) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), go->transform_), s.end());
        go->transform_->parent_ = nullptr;
    }
    // Children first, so no transform is left pointing at a freed parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) {
            // Nulled instead of erased: an erase would shift later entries, making a running pass
            // skip one and leaving stored indices wrong.
            if (c->componentIndex_ != SIZE_MAX) components_[c->componentIndex_] = nullptr;
            if (c->behaviourIndex_ != SIZE_MAX) behaviours_[c->behaviourIndex_] = nullptr;
        }
        auto& owner = g->IsPrototype() ? prototypes_ : objects_;
        size_t idx = g->objectIndex_;
        g->transform_->children_.clear();
        g->transform_->parent_ = nullptr;
        // Resetting the owning pointer deletes the object, so its index and transform are used
        // before this.
        if (idx < owner.size() && owner[idx].get() == g) owner[idx].reset();
    }
    needsCompact_ = true;
}

void World::FreeComponent(Component* c) {
    GameObject* go = c->gameObject_;
    if (auto* b = c->AsBehaviour()) {
        DeactivateBehaviour(b);
        if (b->awoken_) { b->awoken_ = false; b->OnDestroy(); }
    } else if (go->activeInHierarchy_) {
        c->OnOwnerDeactivated();
    }
    // Observers are told before the erase below, which deletes the component; `c` must not be used
    // after that.
    for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnFreed(*c);
    if (c->componentIndex_ != SIZE_MAX) components_[c->componentIndex_] = nullptr;
    if (c->behaviourIndex_ != SIZE_MAX) behaviours_[c->behaviourIndex_] = nullptr;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) { list.erase(it); break; }
    needsCompact_ = true;
}

void World::FlushDestroyed() {
    // Objects destroyed by callbacks during one round are freed in the next. The limit of 64 stops
    // callbacks that keep destroying new objects from looping forever; what remains waits for the
    // next flush.
    for (int round = 0; round < 64 && !destroyHandles_.empty(); ++round) {
        std::vector<ObjectHandle> queue;
        queue.swap(destroyHandles_);
        destroyQueue_.clear();
        for (ObjectHandle h : queue) {
            // ResolveAny is needed because Resolve returns null for the marked objects this queue
            // holds.
            Object* o = ResolveAny(h);
            if (!o) continue;   // freed with an ancestor already
            if (auto* go = dynamic_cast<GameObject*>(o)) FreeObject(go);
            else if (auto* c = dynamic_cast<Component*>(o)) FreeComponent(c);
        }
    }
    // During a pass the lists must keep their positions, so the flag stays set and compaction
    // waits for a later call.
    if (needsCompact_ && passDepth_ == 0) CompactLists();
}

void World::CompactLists() {
    needsCompact_ = false;
    immediateFrees_ = 0;
    // Closes holes while keeping the order, and so the order of updates. With [A, null, C], C
    // moves to position 1, is told its new index, and the list shrinks to 2.
    auto compact = [](auto& v, auto setIndex) {
        size_t j = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]) {
                if (i != j) v[j] = std::move(v[i]);
                setIndex(v[j], j);
                ++j;
            }
        v.resize(j);
    };
    compact(objects_, [](auto& p, size_t i) { p->objectIndex_ = i; });
    compact(prototypes_, [](auto& p, size_t i) { p->objectIndex_ = i; });
    // Must come before components_ is compacted, since it reads where the holes are. For [A, null,
    // C, D] survivors is 0, 1, 1, 2, 3: positions {0, 1, 3} become {0, 2}, and a scanned count of
    // 4 becomes 3.
    if (!typeIndex_.empty()) {
        // survivors[k]: how many components before position k stay, i.e. where
        // position k's component (if it stays) will be.
        std::vector<uint32_t> survivors(components_.size() + 1, 0);
        for (size_t k = 0; k < components_.size(); ++k) survivors[k + 1] = survivors[k] + (components_[k] ? 1 : 0);
        for (auto& [type, index] : typeIndex_) {
            size_t w = 0;
            for (uint32_t k : index.at)
                if (components_[k]) index.at[w++] = survivors[k];
            index.at.resize(w);
            index.scanned = survivors[std::min(index.scanned, components_.size())];
        }
    }
    compact(components_, [](Component* c, size_t i) { c->componentIndex_ = i; });
    compact(behaviours_, [](Behaviour* b, size_t i) { b->behaviourIndex_ = i; });
    // Pending starts of freed behaviours go. The live ones waiting are exactly the
    // listed behaviours still flagged as queued; one pass over the list finds them
    // (a search of the whole list per pending start made a big load quadratic).
    if (pendingStart_.empty()) return;
    std::unordered_set<const Behaviour*> waiting;
    waiting.reserve(pendingStart_.size());
    for (const Behaviour* b : behaviours_)
        if (b->startQueued_) waiting.insert(b);
    // Compares pointer values without following them, as an entry may point to a freed behaviour.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [&waiting](const Behaviour* b) { return !waiting.count(b); }),
                        pendingStart_.end());
}

// Only marks and queues; the memory stays until FlushDestroyed. Null is accepted.
void Destroy(Object* obj) {
    if (!obj) return;
    World::Get().MarkDestroyed(obj);
}

void DestroyImmediate(Object* obj) {
    if (!obj) return;
    World& w = World::Get();
    // Taken first because observers run during the marking; the lookup afterwards tells whether
    // the object still exists. An object already marked by Destroy is freed here too, and its
    // queued handle is then skipped by FlushDestroyed.
    ObjectHandle h = obj->Handle();
    w.MarkDestroyed(obj);
    Object* o = w.ResolveAny(h);
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) w.FreeObject(go);
    else if (auto* c = dynamic_cast<Component*>(o)) {
        if (!dynamic_cast<Transform*>(c)) w.FreeComponent(c);
    }
    // Compacting the lists costs their length: after every free, a scene of many
    // objects destroyed one by one (a scene change) would cost their square. The
    // holes are skipped meanwhile; the end of the frame compacts anyway.
    if (w.passDepth_ == 0 && ++w.immediateFrees_ >= World::kFreesPerCompaction) w.CompactLists();
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->IsDestroyed() || obj->IsPrototype()) return;
    if (obj->ParentObject()) {
        LogWarning("World: only root objects can survive scene loads ('" + obj->name() + "')");
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(obj, subtree);
    // BeginNewScene destroys the roots that carry the active scene's id, so the subtree is moved
    // to id 0. Objects parented under it later take that id through ParentChanged.
    for (GameObject* g : subtree) g->sceneId_ = 0;
}

// --- Passes -----------------------------------------------------------------------

void World::RunPendingStarts() {
    // Freed behaviours may still wait in the list until it is compacted.
    if (needsCompact_ && passDepth_ == 0) CompactLists();
    // Starts may enable more behaviours; those start in the same pass.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        std::vector<Behaviour*> batch;
        // Swapped out so that starts queued by a Start call land in an empty list and run in the
        // next round. After 16 rounds the rest waits for the next call.
        batch.swap(pendingStart_);
        ++passDepth_;
        for (size_t i = 0; i < batch.size(); ++i) {
            Behaviour* b = batch[i];
            // A freed behaviour's slot is gone; check through its index.
            if (b->behaviourIndex_ >= behaviours_.size() || behaviours_[b->behaviourIndex_] != b) continue;
            // Cleared even when Start is not run: a behaviour disabled while waiting can then be
            // queued again when it is next enabled.
            b->startQueued_ = false;
            if (b->started_ || b->IsDestroyed() || !b->enabledCalled_) continue;
            // Set before the call and not reset here, so disabling and enabling later does not
            // bring a second Start.
            b->started_ = true;
            b->Start();
        }
        --passDepth_;
    }
}

template <class F>
void World::RunPass(unsigned passFlag, F&& call) {
    // A non-zero depth holds back compaction, so behaviours freed by a callback become null
    // entries and `i` keeps its meaning.
    ++passDepth_;
    size_t n = behaviours_.size();   // behaviours made during the pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Evaluated just before each call, so a behaviour disabled or destroyed by an earlier one
        // in the same pass is skipped.
        if (b && (b->passes_ & passFlag) && b->started_ && b->enabledCalled_ && !b->destroyed_) call(b);
    }
    --passDepth_;
}

void World::RunFixedUpdate() { RunPass(Behaviour::kFixedUpdate, [](Behaviour* b) { b->FixedUpdate(); }); }
void World::RunUpdate() { RunPass(Behaviour::kUpdate, [](Behaviour* b) { b->Update(); }); }
void World::RunLateUpdate() { RunPass(Behaviour::kLateUpdate, [](Behaviour* b) { b->LateUpdate(); }); }

void World::BroadcastApplicationQuit() {
    ++passDepth_;
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Reaches disabled and not yet started behaviours too; having been awoken is enough.
        if (b && !b->destroyed_ && b->awoken_) b->OnApplicationQuit();
    }
    --passDepth_;
}

// --- Scenes and queries ---------------------------------------------------------------

int World::BeginNewScene(const std::string& name) {
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
        if (go && go->sceneId_ == activeScene_ && !go->ParentObject()) roots.push_back(go.get());
    // Handles replace the pointers because destroying one root may, through its callbacks, free
    // another one in the list.
    std::vector<ObjectHandle> handles;
    for (GameObject* r : roots) handles.push_back(r->Handle());
    for (ObjectHandle h : handles)
        if (Object* o = ResolveAny(h)) DestroyImmediate(o);
    // Changed after the teardown, so callbacks of the old objects still see the old scene's id and
    // name.
    activeScene_ = nextSceneId_++;
    activeSceneName_ = name;
    return activeScene_;
}

bool World::IsActiveComponent(const Component* c) {
    if (!c->gameObject()->activeInHierarchy()) return false;
    // A behaviour also needs its own enabled flag; other components follow their owner alone.
    if (auto* b = c->AsBehaviour()) return b->enabled();
    return true;
}

GameObject* World::Find(const std::string& name) const {
    // A linear scan that returns the first match in list order; holes and inactive objects are
    // passed over.
    for (auto& go : objects_)
        if (go && go->activeInHierarchy() && go->name() == name) return go.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (auto& go : objects_)
        if (go && go->activeInHierarchy() && go->tag() == tag) return go.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go && go->activeInHierarchy() && go->tag() == tag) out.push_back(go.get());
    return out;
}

// Unlike the searches by name or tag, this includes inactive roots; objects marked destroyed are
// left out.
std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go && !go->IsDestroyed() && !go->ParentObject()) out.push_back(go.get());
    return out;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    // The list's size would also count holes and objects waiting to be freed.
    for (auto& go : objects_)
        if (go && !go->IsDestroyed()) ++n;
    return n;
}

void World::AddObserver(IWorldObserver* o) {
    // Adding an observer twice has no effect, so it hears each event once. The pointer is not
    // owned, and must be removed before the observer dies.
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void World::RemoveObserver(IWorldObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void World::Reset() {
    // Covers ordinary objects of all scenes as well as prototypes. Handles are collected first
    // because teardown callbacks may free other entries.
    std::vector<ObjectHandle> handles;
    for (auto& go : objects_)
        if (go && !go->ParentObject()) handles.push_back(go->Handle());
    for (auto& go : prototypes_)
        if (go && !go->ParentObject()) handles.push_back(go->Handle());
    for (ObjectHandle h : handles)
        if (Object* o = ResolveAny(h)) DestroyImmediate(o);
    // Drops what teardown left queued. The slot table is kept, so handles from before the reset
    // still fail their generation check.
    destroyHandles_.clear();
    destroyQueue_.clear();
    pendingStart_.clear();
    CompactLists();
    activeScene_ = nextSceneId_++;
    activeSceneName_.clear();
}

// --- Application --------------------------------------------------------------------------

namespace {
struct AppState {
    bool quitRequested = false;
    bool quitting = false;
    // Shared by both hook lists, so an id is unique across them: if the first quit hook gets 1, a
    // signal hook added next gets 2.
    int nextHook = 1;
    std::vector<std::pair<int, std::function<void()>>> hooks;
    std::vector<std::pair<int, std::function<void(Application::Signal)>>> signalHooks;
};
AppState& App() {
    static AppState s;
    return s;
}
} // namespace

// Only records the request; the quit callbacks run when RunQuit is called.
void Application::Quit() { App().quitRequested = true; }
bool Application::QuitRequested() { return App().quitRequested; }
bool Application::IsQuitting() { return App().quitting; }

void Application::RunQuit() {
    AppState& s = App();
    if (s.quitting) return;
    // Set before any callback, so a callback that calls RunQuit returns at once and IsQuitting is
    // already true. Behaviours are told first, then the hooks.
    s.quitting = true;
    World::Get().BroadcastApplicationQuit();
    // Iterating over a copy lets a hook add or remove hooks; such changes do not affect the
    // current run.
    auto hooks = s.hooks;
    for (auto& [id, hook] : hooks)
        if (hook) hook();
}

int Application::AddQuitHook(std::function<void()> hook) {
    AppState& s = App();
    s.hooks.emplace_back(s.nextHook, std::move(hook));
    return s.nextHook++;
}

void Application::RemoveQuitHook(int id) {
    auto& h = App().hooks;
    // An unknown id removes nothing.
    h.erase(std::remove_if(h.begin(), h.end(), [id](auto& p) { return p.first == id; }), h.end());
}

void Application::Raise(Signal signal) {
    auto hooks = App().signalHooks;   // a hook may remove itself
    for (auto& [id, hook] : hooks)
        if (hook) hook(signal);
}

int Application::AddSignalHook(std::function<void(Signal)> hook) {
    AppState& s = App();
    s.signalHooks.emplace_back(s.nextHook, std::move(hook));
    return s.nextHook++;
}

void Application::RemoveSignalHook(int id) {
    auto& h = App().signalHooks;
    h.erase(std::remove_if(h.begin(), h.end(), [id](auto& p) { return p.first == id; }), h.end());
}

// Drops all hooks and both quit flags, and ids start again at 1, so ids from before must not be
// used for removal.
void Application::ResetForTests() { App() = AppState{}; }

} // namespace Engine
