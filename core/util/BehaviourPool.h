#pragma once
// A Pool of scene behaviours: new objects are copies of a template behaviour's
// object made under a root object, and killing one destroys its object.
//
// The pool holds weak references, so an object destroyed from outside (with its
// scene, say) never leaves a dangling pointer here: it reads as null, the
// wake-up and sleep callbacks are skipped for it, and GetNewObject may hand it
// out as null. Entries are told apart by their object handles.
#include <functional>
#include <type_traits>
#include <utility>

#include "core/util/Pool.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Instantiate.h"

namespace Tolvar::Core {

template <class T>
    requires std::is_base_of_v<Engine::Behaviour, T>
class BehaviourPool {
public:
    using Action = std::function<void(T*)>;

    /// Copies `templateBehaviour`'s object initialCount times under `root`.
    /// A copy that cannot be made (the engine logs why) is pooled as null.
    BehaviourPool(const T* templateBehaviour, Engine::GameObject* root, int initialCount, Action wakeUp,
                  Action setToSleep)
        : pool_(
              initialCount,
              [original = Engine::Ref<const T>(templateBehaviour), parent = Engine::Ref<Engine::GameObject>(root)] {
                  Engine::Transform* under = parent ? parent->transform() : nullptr;
                  return Entry(original ? Engine::Instantiate(original.Get(), under) : nullptr);
              },
              [](Entry e) {
                  if (T* b = e.ref.Get()) Engine::Destroy(b->gameObject());
              },
              Forward(std::move(wakeUp)), Forward(std::move(setToSleep))) {}

    T* GetNewObject() { return pool_.GetNewObject().ref.Get(); }
    /// Puts an object handed out by this pool back to sleep; anything else (null,
    /// a destroyed object, a stranger) is left alone.
    void ReleaseObject(T* obj) {
        if (Engine::IsAlive(obj)) pool_.Release(Entry(obj));
    }
    void IncCapacity(int increment) { pool_.IncCapacity(increment); }
    void DecCapacity(int decrement) { pool_.DecCapacity(decrement); }
    bool IsObjectAvailable() const { return pool_.IsObjectAvailable(); }
    int Capacity() const { return pool_.Capacity(); }

private:
    struct Entry {
        Entry() = default;
        explicit Entry(T* b) : ref(b) {}
        Engine::Ref<T> ref;
        // A destroyed object's Ref reads null, so equality is by handle, which
        // stays unique to its object.
        bool operator==(const Entry& o) const { return ref.Handle() == o.ref.Handle(); }
    };

    static typename Pool<Entry>::Action Forward(Action action) {
        return [action = std::move(action)](Entry e) {
            if (T* b = e.ref.Get(); b && action) action(b);
        };
    }

    Pool<Entry> pool_;
};

} // namespace Tolvar::Core
