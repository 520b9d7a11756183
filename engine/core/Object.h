#pragma once
// Every scene thing (objects and their components) is an Object with a slot in
// one registry. Scene references are held as Ref<T>: a weak generational handle
// that reads empty from the moment its object is destroyed, so a stale
// reference can never reach freed memory.
#include <cstdint>
#include <string>

namespace Engine {

struct ObjectHandle {
    uint32_t slot = 0;   // 0 is never a live slot
    uint32_t gen = 0;
    bool operator==(const ObjectHandle&) const = default;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Live and not marked for destruction.
    bool IsAlive() const { return !destroyed_; }
    /// Marked by Destroy (freed at the end of the frame) or already freed.
    bool IsDestroyed() const { return destroyed_; }
    ObjectHandle Handle() const { return handle_; }
    /// Unique per object for the whole run (never reused).
    uint64_t GetInstanceID() const { return instanceId_; }

    virtual const std::string& GetName() const = 0;

protected:
    Object();

private:
    friend class World;
    ObjectHandle handle_;
    uint64_t instanceId_ = 0;
    bool destroyed_ = false;
};

/// The registry's view: the live object behind a handle, or nothing.
Object* ResolveHandle(ObjectHandle h);

/// Weak reference to an object or component (or an interface one implements).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (!p) { handle_ = {}; return; }
        const Object* o = dynamic_cast<const Object*>(p);
        handle_ = o && o->IsAlive() ? o->Handle() : ObjectHandle{};
        if (!handle_.slot) ptr_ = nullptr;
    }
    T* Get() const { return handle_.slot && ResolveHandle(handle_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    ObjectHandle Handle() const { return handle_; }

private:
    ObjectHandle handle_;
    T* ptr_ = nullptr;
};

/// True when the pointer is non-null and its object is alive (the engine's "== null" test).
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

} // namespace Engine
