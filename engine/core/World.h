#pragma once
// The world owns every object, dispatches the lifecycle passes and answers scene
// queries. There is one world per process (tests reset it between cases).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

/// Engine services that must hear about lifetime changes (the scheduler, physics, UI).
class IWorldObserver {
public:
    virtual ~IWorldObserver() = default;
    /// A behaviour stopped being enabled and active (also just before destruction).
    virtual void OnBehaviourDisabled(Behaviour& /*b*/) {}
    /// An object or component was marked for destruction (it reads as destroyed from now on).
    virtual void OnDestroyMarked(Object& /*o*/) {}
    /// An object or component is about to be freed.
    virtual void OnFreed(Object& /*o*/) {}
};

class World {
public:
    static World& Get();

    /// Frees everything (survivors included) and clears observers' state; for tests and shutdown.
    void Reset();

    // --- Registry -------------------------------------------------------------
    Object* Resolve(ObjectHandle h) const;

    // --- Passes (the frame loop calls these in order) --------------------------
    /// Start for behaviours enabled since the last call (before their first update).
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    /// Frees what Destroy marked (final OnDisable, then OnDestroy).
    void FlushDestroyed();
    /// Delivers OnApplicationQuit to every live behaviour.
    void BroadcastApplicationQuit();

    // --- Scenes -----------------------------------------------------------------
    int activeSceneId() const { return activeScene_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    /// Destroys every object of the active scene (not survivors, not prototypes) at
    /// once and opens a new empty scene with this name. Returns the new scene's id.
    int BeginNewScene(const std::string& name);

    // --- Queries (live objects in the world; creation order) -------------------
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (uint32_t i : IndexOf<T>())
            if (Component* c = components_[i]; c && !c->IsDestroyed() && !c->gameObject()->IsPrototype())
                if (includeInactive || IsActiveComponent(c)) out.push_back(As<T>(c));
        return out;
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (uint32_t i : IndexOf<T>())
            if (Component* c = components_[i]; c && !c->IsDestroyed() && !c->gameObject()->IsPrototype())
                if (includeInactive || IsActiveComponent(c)) return As<T>(c);
        return nullptr;
    }
    /// First active object with this name.
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    /// Root objects of the active scene and of the survivors, in creation order.
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const;

    // --- Observers --------------------------------------------------------------
    void AddObserver(IWorldObserver* o);
    void RemoveObserver(IWorldObserver* o);

    /// True while a pass is dispatching (for diagnostics).
    bool InPass() const { return passDepth_ > 0; }

private:
    friend class Object;
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend void Destroy(Object*);
    friend void DestroyImmediate(Object*);
    friend void DontDestroyOnLoad(GameObject*);
    World() = default;

    struct Slot {
        Object* obj = nullptr;
        uint32_t gen = 1;
    };

    static bool IsActiveComponent(const Component* c);
    void RegisterObject(Object* o);
    void UnregisterObject(Object* o);
    GameObject* AdoptObject(std::unique_ptr<GameObject> go);
    void RegisterComponent(Component* c);
    void OnComponentAttached(Component* c);
    void ActivationChanged(GameObject* root);
    void ParentChanged(GameObject* go);
    Object* ResolveAny(ObjectHandle h) const;
    void ActivateBehaviour(Behaviour* b);
    void DeactivateBehaviour(Behaviour* b);
    void MarkDestroyed(Object* o);
    void FreeObject(GameObject* go);
    void FreeComponent(Component* c);
    void CompactLists();
    template <class F> void RunPass(unsigned passFlag, F&& call);

    // Where the components of one queried type are in components_, ascending (so in
    // creation order). A type search used to test every component of the world
    // with dynamic_cast, whose failures compare type names as strings: thousands
    // per search, several searches a frame. A component's type never changes, so
    // each one is tested once per queried type: new components are tested when
    // the next search comes, frees leave holes that read as null, and a
    // compaction moves the positions along with the list.
    struct TypeIndex {
        std::vector<uint32_t> at;
        size_t scanned = 0;   // components_[0, scanned) have been tested
    };
    template <class T> static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);
    }
    template <class T> const std::vector<uint32_t>& IndexOf() const {
        TypeIndex& index = typeIndex_[std::type_index(typeid(T))];
        for (; index.scanned < components_.size(); ++index.scanned)
            if (Component* c = components_[index.scanned]; c && GameObject::IsA<T>(c))
                index.at.push_back(static_cast<uint32_t>(index.scanned));
        return index.at;
    }
    mutable std::unordered_map<std::type_index, TypeIndex> typeIndex_;

    std::vector<Slot> slots_{Slot{}};   // slot 0 is never used
    std::vector<uint32_t> freeSlots_;
    uint64_t nextInstanceId_ = 1;
    uint64_t nextCreationOrder_ = 1;

    std::vector<std::unique_ptr<GameObject>> objects_;   // creation order; null after free
    std::vector<Component*> components_;                 // creation order; null after free
    std::vector<Behaviour*> behaviours_;                 // creation order; null after free
    std::vector<Behaviour*> pendingStart_;
    std::vector<Object*> destroyQueue_;
    std::vector<ObjectHandle> destroyHandles_;
    std::vector<std::unique_ptr<GameObject>> prototypes_;   // template objects, outside every scene
    std::vector<IWorldObserver*> observers_;
    bool needsCompact_ = false;
    static constexpr int kFreesPerCompaction = 64;
    int immediateFrees_ = 0;   // immediate destructions since the lists were last compacted
    int passDepth_ = 0;

    int activeScene_ = 1;
    int nextSceneId_ = 2;
    std::string activeSceneName_;
};

/// Application-level requests: quitting, with hooks that run once when it happens.
class Application {
public:
    /// Asks the loop to stop at the end of this frame.
    static void Quit();
    static bool QuitRequested();
    /// Runs the quit hooks and OnApplicationQuit once (the loop calls this; idempotent).
    static void RunQuit();
    static bool IsQuitting();
    /// A hook run when the application quits (the save-on-quit lives here). Returns an id.
    static int AddQuitHook(std::function<void()> hook);
    static void RemoveQuitHook(int id);

    /// What the platform tells the game about the player stepping away: the window
    /// lost or got back the focus (a phone's app going to the background and
    /// back), or the back key (Esc on the desktop).
    enum class Signal { FocusLost, FocusGained, Back };
    /// Runs the signal hooks now (the front end calls it between frames).
    static void Raise(Signal signal);
    /// A hook that hears every signal (the pause lives here). Returns an id.
    static int AddSignalHook(std::function<void(Signal)> hook);
    static void RemoveSignalHook(int id);

    /// Clears the quit state and hooks (tests).
    static void ResetForTests();
};

} // namespace Engine
