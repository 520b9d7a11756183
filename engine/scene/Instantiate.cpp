/*
 * Copies object hierarchies in separate passes: check that every component can be copied, create
 * the objects and components, copy the fields, place the roots, then activate. CloneJob carries
 * the state between passes, above all the map from each source object to its copy, which the field
 * pass needs complete. InstantiateImpl runs the passes for one root; InstantiateGroup runs them
 * for several roots over one shared job. Activation can run callbacks that destroy copies, so both
 * hold handles across it and resolve them again afterwards.
 */
#include "engine/scene/Instantiate.h"

#include <unordered_map>

#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

namespace {

struct ComponentPair {
    const Component* source;
    Component* copy;
    const ComponentType* type;
};

// The map holds game objects, transforms and other components alike, so a reference to any of them
// can be redirected. The component list leaves transforms out, because CopyHierarchy writes their
// values directly.
struct CloneJob {
    std::unordered_map<const Object*, Object*> map;
    std::vector<ComponentPair> components;
};

/// The first component type in the hierarchy that cannot be copied, as a message.
bool CheckCopyable(const GameObject* go, std::string& error) {
    for (auto& c : go->AllComponents()) {
        // The same two exclusions as in CopyHierarchy: a transform comes with the new object, and
        // a destroyed component is not copied, so neither can block the copy.
        if (c.get() == go->transform() || c->IsDestroyed()) continue;
        if (!ComponentRegistry::Find(*c)) {
            error = "Instantiate: cannot copy \"" + go->name() + "\": its component " + DemangledName(typeid(*c)) +
                    " is not registered (EVADE_REGISTER_COMPONENT)";
            return false;
        }
    }
    for (Transform* t : go->transform()->children())
        if (!t->gameObject()->IsDestroyed() && !CheckCopyable(t->gameObject(), error)) return false;
    return true;
}

// Upper bound on the map entries, used to reserve space. An object with a transform and two other
// components gives 1 + 3 = 4. Destroyed children and components are counted too, though they get
// no entry.
size_t CountObjects(const GameObject* go) {
    size_t n = 1 + go->AllComponents().size();
    for (Transform* t : go->transform()->children()) n += CountObjects(t->gameObject());
    return n;
}

GameObject* CopyHierarchy(const GameObject* src, Transform* parentCopy, CloneJob& job) {
    GameObject* dst;
    if (!parentCopy) {
        dst = GameObject::Create(src->name());
        dst->SetActive(false);   // nothing wakes before the whole copy exists
    } else {
        dst = GameObject::Create(src->name(), parentCopy);
        // A child takes over its own inactive flag here; the root's flag is applied by the callers
        // at the very end.
        if (!src->activeSelf()) dst->SetActive(false);
    }
    dst->SetTag(src->tag());
    dst->SetLayer(src->layer());
    const Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->SetLocalPosition(st->localPosition());
    dt->SetLocalRotation(st->localRotation());
    dt->SetLocalScale(st->localScale());
    job.map.emplace(src, dst);
    job.map.emplace(st, dt);
    for (auto& c : src->AllComponents()) {
        if (c.get() == st || c->IsDestroyed()) continue;
        // Used without a null test, which holds only because CheckOriginal has already found a
        // type for each of these components.
        const ComponentType* type = ComponentRegistry::Find(*c);
        Component* copy = dst->AddComponentInstance(type->create());
        job.map.emplace(c.get(), copy);
        job.components.push_back({c.get(), copy, type});
    }
    for (Transform* child : st->children())
        if (!child->gameObject()->IsDestroyed()) CopyHierarchy(child->gameObject(), dt, job);
    return dst;
}

void CopyFields(const CloneJob& job) {
    // Fields may refer to objects that come later in the walk, or to a later root of a group, so
    // this runs only after the last CopyHierarchy call.
    const CloneRemap remap(job.map);
    for (const ComponentPair& p : job.components) {
        for (auto& f : p.type->fields) f->Copy(*p.source, *p.copy, remap);
        if (p.type->isBehaviour)
            static_cast<Behaviour*>(p.copy)->SetEnabled(static_cast<const Behaviour*>(p.source)->enabled());
    }
}

bool CheckOriginal(const GameObject* original, std::string& error) {
    if (!original || original->IsDestroyed() || !ResolveHandle(original->Handle())) {
        error = "Instantiate: the original is missing or destroyed";
        return false;
    }
    return CheckCopyable(original, error);
}

// Expects a copy still at the root, holding the original's local values. With an original at local
// (1,0,0) under an unrotated, unscaled parent at (5,0,0), Original moves the copy to (6,0,0),
// while Parent leaves (1,0,0) to count under the new parent.
void Place(GameObject* copy, const GameObject* original, const detail::Placement& p) {
    using Mode = detail::Placement::Mode;
    Transform* t = copy->transform();
    const Transform* o = original->transform();
    switch (p.mode) {
    case Mode::Original:
        t->SetPositionAndRotation(o->position(), o->rotation());
        break;
    case Mode::World:
        t->SetPositionAndRotation(p.position, p.rotation);
        break;
    case Mode::Parent:
        t->SetParent(p.parent, false);
        break;
    case Mode::ParentWorldStays:
        t->SetPositionAndRotation(o->position(), o->rotation());
        // At the root, local scale is world scale: an original scaled 2 under a parent scaled 3
        // needs 6 here before the parent is attached.
        t->SetLocalScale(o->lossyScale());
        t->SetParent(p.parent, true);
        break;
    case Mode::WorldUnderParent:
        t->SetParent(p.parent, false);
        // Set after attaching, since SetParent with false would take an earlier world pose as a
        // local one.
        t->SetPositionAndRotation(p.position, p.rotation);
        break;
    }
}

} // namespace

namespace detail {

GameObject* InstantiateImpl(const GameObject* original, const Placement& placement, const Object* find,
                            Object** found) {
    // Cleared first, so the early returns leave null behind.
    if (found) *found = nullptr;
    std::string error;
    if (!CheckOriginal(original, error)) {
        LogError(error);
        return nullptr;
    }
    if (placement.mode == Placement::Mode::Parent || placement.mode == Placement::Mode::ParentWorldStays ||
        placement.mode == Placement::Mode::WorldUnderParent) {
        Transform* parent = placement.parent;
        if (parent && (parent->IsDestroyed() || parent->gameObject()->IsPrototype())) {
            LogError("Instantiate: cannot copy \"" + original->name() + "\" under \"" + parent->GetName() +
                     "\": the parent is destroyed or part of a template");
            return nullptr;
        }
    }

    CloneJob job;
    job.map.reserve(CountObjects(original));
    GameObject* copy = CopyHierarchy(original, nullptr, job);
    CopyFields(job);
    // The copy is complete before it is attached, so a parent inside the original's own hierarchy
    // cannot make the recursion walk into the copy.
    Place(copy, original, placement);

    ObjectHandle wanted{};
    if (find) {
        auto it = job.map.find(find);
        if (it != job.map.end()) wanted = it->second->Handle();
    }
    const ObjectHandle copyHandle = copy->Handle();
    if (original->activeSelf()) copy->SetActive(true);
    if (found && wanted.slot) *found = ResolveHandle(wanted);
    return static_cast<GameObject*>(ResolveHandle(copyHandle));
}

} // namespace detail

// All originals are checked before the first is built, so a bad third root leaves no copies of the
// first two. The result can be shorter than the input, so its indices need not match.
std::vector<GameObject*> InstantiateGroup(const std::vector<const GameObject*>& originals) {
    std::string error;
    for (const GameObject* o : originals)
        if (!CheckOriginal(o, error)) {
            LogError(error);
            return {};
        }
    CloneJob job;
    size_t n = 0;
    for (const GameObject* o : originals) n += CountObjects(o);
    job.map.reserve(n);
    std::vector<GameObject*> copies;
    for (const GameObject* o : originals) {
        GameObject* copy = CopyHierarchy(o, nullptr, job);
        Place(copy, o, {});
        copies.push_back(copy);
    }
    CopyFields(job);
    // Parallel to `originals` by index. Activating one root may destroy a later one, so each
    // handle is resolved just before use.
    std::vector<ObjectHandle> handles;
    for (GameObject* c : copies) handles.push_back(c->Handle());
    for (size_t i = 0; i < copies.size(); ++i)
        if (originals[i]->activeSelf())
            if (auto* c = static_cast<GameObject*>(ResolveHandle(handles[i]))) c->SetActive(true);
    // A callback may have destroyed some of them; report only the ones still alive.
    copies.clear();
    for (ObjectHandle h : handles)
        if (auto* c = static_cast<GameObject*>(ResolveHandle(h))) copies.push_back(c);
    return copies;
}

} // namespace Engine
