#pragma once
// How a part calls a collaborator it does not own, without including it.
//
// The caller declares a small interface in its own layer (or below) and asks for
// it in one of two ways:
//
// - InScene<I>::Find(): the active object of the loaded scene that implements I,
//   found and cached as Singleton<T>::Instance() finds a manager (null when the
//   scene has none). For collaborators that are scene objects built above the
//   caller: the player controller for the level flow, the screens for gameplay,
//   the game flow for the ad manager. A test puts its own implementation in the
//   scene in their place.
//
// - Installed<I, Stand>::Get(): the implementation installed for the run, else
//   Stand, the named do-nothing one. For parts not built yet (sound, the tornado,
//   the quest event ...): their issue builds the real part, which installs itself
//   while it is enabled, and the do-nothing one stays as what a run without it
//   gets. Asking costs no search, so it may sit in a physics step.
//
// Neither holds on to what it returns beyond the call.
#include "engine/core/Object.h"
#include "engine/core/World.h"

template <class I>
class InScene {
public:
    /// The scene's active implementation of I, or null. A search that finds nothing
    /// caches nothing, so an early ask never spoils a later one.
    static I* Find() {
        if (I* cached = cached_.Get()) return cached;
        cached_.Reset(Engine::World::Get().FindObjectOfType<I>());
        return cached_.Get();
    }

private:
    static inline Engine::Ref<I> cached_;
};

template <class I, class Stand>
class Installed {
public:
    /// The installed implementation, else the do-nothing one.
    static I& Get() { return installed_ ? *installed_ : Standing(); }
    static bool IsInstalled() { return installed_ != nullptr; }
    /// Installs `impl` until Remove(impl); the implementation removes itself before it
    /// goes (a scene object when it is disabled, a holder when it ends).
    static void Install(I* impl) { installed_ = impl; }
    static void Remove(const I* impl) {
        if (installed_ == impl) installed_ = nullptr;
    }

    /// Installs an implementation for as long as this lives.
    class Scope {
    public:
        explicit Scope(I& impl) : impl_(&impl) { Install(impl_); }
        ~Scope() { Remove(impl_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        I* impl_;
    };

private:
    static Stand& Standing() {
        static Stand stand;
        return stand;
    }
    static inline I* installed_ = nullptr;
};
