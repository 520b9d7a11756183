#pragma once
// One-of-a-kind managers.
//
// Singleton<T>: T is found in the loaded scene on first use and cached. The cache
// is a weak reference, so once the object is destroyed (a scene reload destroys
// every per-level manager) it reads empty and the next access finds the new
// scene's object. Nothing is ever created and nothing is logged when there is no
// T: callers that can run without the manager test the result.
//
//     class GameManager : public Tolvar::Core::Singleton<GameManager> { ... };
//     if (auto* gm = GameManager::Instance()) gm->SetGameRunning();
//
// SingletonWithDestroy<T>: creates its instance (on a new object that survives
// scene loads) when none exists, and refuses access with a warning once the
// application quits or any T is destroyed. Nothing in the game derives from it.
#include <atomic>
#include <mutex>
#include <string>

#include "core/behaviour/GameBehaviour.h"
#include "core/util/TypeName.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Tolvar::Core {

template <class T>
class Singleton : public ::GameBehaviour {
public:
    /// The active T of the loaded scene, or null. A search that finds nothing
    /// caches nothing, so an early access never spoils a later one.
    static T* Instance() {
        if (T* cached = instance.Get()) return cached;
        instance.Reset(Engine::World::Get().FindObjectOfType<T>());
        return instance.Get();
    }

protected:
    Singleton() = default;

private:
    static inline Engine::Ref<T> instance;
};

template <class T>
class SingletonWithDestroy : public Engine::Behaviour {
public:
    static T* Instance() {
        if (m_ShuttingDown.load()) {
            Engine::LogWarning("[Singleton] Instance '" + std::string(Tolvar::Core::TypeName<T>()) +
                               "' already destroyed. Returning null.");
            return nullptr;
        }
        // Recursive: the new T's Awake may ask for the instance itself.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Instance.Get()) {
            T* found = Engine::World::Get().FindObjectOfType<T>();
            if (!found) {
                Engine::GameObject* holder = Engine::GameObject::Create();
                found = holder->AddComponent<T>();
                holder->SetName(std::string(Tolvar::Core::TypeName<T>()) + " (Singleton)");
                Engine::DontDestroyOnLoad(holder);
            }
            m_Instance.Reset(found);
        }
        return m_Instance.Get();
    }

    // A T that overrides these must call them too.
    void OnApplicationQuit() override { m_ShuttingDown = true; }
    void OnDestroy() override { m_ShuttingDown = true; }

protected:
    SingletonWithDestroy() = default;

private:
    // Never cleared: after quitting (or losing the instance) nothing may bring it back.
    static inline std::atomic<bool> m_ShuttingDown{false};
    static inline std::recursive_mutex m_Lock;
    static inline Engine::Ref<T> m_Instance;
};

} // namespace Tolvar::Core
