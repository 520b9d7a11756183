#pragma once
// The base of nearly every scene behaviour of the game: the engine's Behaviour
// plus a toolbox that the game's classes use all the time.
//
//   placing copies      Instantiate / LoadAndInstantiate, in the forms the level
//                       builder, the effects and the screens need
//   finding parts       FindObjectsOfInterface, CheckIfObjectAssigned,
//                       CheckAndAssignObject, CheckAndAssignSceneObject
//   timed calls         CallMethodWithDelay (the scheduler's, survives this
//                       behaviour unless bound to an owner), and the routines
//                       CallMethod, CallMethodRealtime, CallMethodContinuously,
//                       CallMethodPeriodically, CountdownRealtime, which belong
//                       to this behaviour and stop silently, calling nothing
//                       more, once it is disabled or destroyed
//   the game flow       _gameManager()
//
// Everything here runs on the main thread.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/util/Log.h"
#include "core/util/TypeName.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

// The game flow manager is a game class; the shortcut below is resolved where
// it is used, so this framework header only needs the name.
class GameManager;

namespace Tolvar::Core {
template <class T> class Singleton;
}

class GameBehaviour : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    // --- The game flow -----------------------------------------------------------

    /// The scene's game flow manager, or null when there is none.
    template <class Manager = ::GameManager>
    static Manager* _gameManager() {
        return Tolvar::Core::Singleton<Manager>::Instance();
    }

    // --- Placing copies ------------------------------------------------------------
    // "template" below is a scene object (usually a template's root prototype) or a
    // loaded Template; the generic forms copy a component's object and return the
    // copied component. Every form returns null when no copy could be made (the
    // engine logs why).

    /// A plain copy at the root, where the original is in the world.
    static Engine::GameObject* Instantiate(const Engine::GameObject* original);
    static Engine::GameObject* Instantiate(const Engine::Template& original);
    /// A copy at the root, at a world position and rotation (how the level is placed).
    static Engine::GameObject* Instantiate(const Engine::GameObject* original, const glm::vec3& position,
                                           const glm::quat& rotation);
    static Engine::GameObject* Instantiate(const Engine::Template& original, const glm::vec3& position,
                                           const glm::quat& rotation);
    /// A copy under `parent`: attached keeping its world placement, then moved to the
    /// parent's origin with no local rotation. Its scale stays what its world scale was.
    static Engine::GameObject* Instantiate(const Engine::GameObject* original, Engine::GameObject* parent);
    static Engine::GameObject* Instantiate(const Engine::Template& original, Engine::GameObject* parent);
    /// A copy under `parent` at a local position and rotation, with local scale one.
    static Engine::GameObject* Instantiate(const Engine::GameObject* original, Engine::GameObject* parent,
                                           const glm::vec3& localPosition, const glm::quat& localRotation);
    static Engine::GameObject* Instantiate(const Engine::Template& original, Engine::GameObject* parent,
                                           const glm::vec3& localPosition, const glm::quat& localRotation);

    /// A copy of the component's object under `parent`, attached with its own local
    /// placement, then moved to the parent's origin with no local rotation.
    template <class T>
        requires std::is_base_of_v<Engine::Component, T>
    static T* Instantiate(const T* original, Engine::GameObject* parent) {
        T* copy = Engine::Instantiate(original, ParentTransform(parent), false);
        if (copy) ResetLocalPlacement(copy->transform());
        return copy;
    }
    /// A copy of the component's object under `parent` at a local position and
    /// rotation, with local scale one.
    template <class T>
        requires std::is_base_of_v<Engine::Component, T>
    static T* Instantiate(const T* original, Engine::GameObject* parent, const glm::vec3& localPosition,
                          const glm::quat& localRotation) {
        T* copy = Engine::Instantiate(original, ParentTransform(parent), false);
        if (copy) SetLocalPlacement(copy->transform(), localPosition, localRotation);
        return copy;
    }

    /// Loads the template at a resource path and places a copy under `parent` as
    /// Instantiate(template, parent) does. Null when the template cannot be loaded.
    static Engine::GameObject* LoadAndInstantiate(const std::string& resourcePath, Engine::GameObject* parent);
    static Engine::GameObject* LoadAndInstantiate(const std::string& resourcePath, Engine::GameObject* parent,
                                                  const glm::vec3& localPosition, const glm::quat& localRotation);
    /// The same with the T on the template's root as the component template.
    template <class T>
        requires std::is_base_of_v<Engine::Component, T>
    static T* LoadAndInstantiate(const std::string& resourcePath, Engine::GameObject* parent) {
        auto tmpl = Engine::Resources::Load(resourcePath);
        const T* original = ComponentTemplate<T>(tmpl.get(), resourcePath);
        return original ? Instantiate<T>(original, parent) : nullptr;
    }
    template <class T>
        requires std::is_base_of_v<Engine::Component, T>
    static T* LoadAndInstantiate(const std::string& resourcePath, Engine::GameObject* parent,
                                 const glm::vec3& localPosition, const glm::quat& localRotation) {
        auto tmpl = Engine::Resources::Load(resourcePath);
        const T* original = ComponentTemplate<T>(tmpl.get(), resourcePath);
        return original ? Instantiate<T>(original, parent, localPosition, localRotation) : nullptr;
    }

    // --- Finding parts ---------------------------------------------------------------

    /// For every behaviour in the loaded scene (in search order), the first T on
    /// its object, when there is one. An object carrying several behaviours is
    /// therefore listed once per behaviour.
    template <class T>
    static std::vector<T*> FindObjectsOfInterface() {
        std::vector<T*> found;
        for (Engine::Behaviour* b : Engine::World::Get().FindObjectsOfType<Engine::Behaviour>())
            if (T* t = b->GetComponent<T>()) found.push_back(t);
        return found;
    }

    /// True when the reference holds a live object. Otherwise logs the error
    /// "<this class> : The component <T> is not assigned!" and returns false.
    template <class T, class Reference>
    bool CheckIfObjectAssigned(const Reference& reference) const {
        if (IsLive(reference)) return true;
        ReportUnassigned(ShortTypeName<T>());
        return false;
    }

    /// Fills an empty (or destroyed) field with the first T on this object or its
    /// descendants (inactive ones only with includeInactive); a live field is kept.
    template <class T>
    void CheckAndAssignObject(Engine::Ref<T>& field, bool includeInactive = false) const {
        if (!field) field.Reset(gameObject()->GetComponentInChildren<T>(includeInactive));
    }
    /// The same, searching `parent` and its descendants.
    template <class T>
    static void CheckAndAssignObject(Engine::Ref<T>& field, Engine::GameObject* parent, bool includeInactive = false) {
        if (!field && Engine::IsAlive(parent)) field.Reset(parent->GetComponentInChildren<T>(includeInactive));
    }

    /// Fills an empty (or destroyed) field with the first direct child of `parent`
    /// (by index) named exactly `objectName`; deeper descendants are not searched.
    static void CheckAndAssignSceneObject(Engine::Ref<Engine::GameObject>& field, const Engine::Transform* parent,
                                          std::string_view objectName);

    // --- Timed calls -------------------------------------------------------------------

    /// Asks the scheduler to call `callback` once after `delay` seconds of game time,
    /// in `segment`. With an owner the call is cancelled if the owner is destroyed
    /// first; without one it survives this behaviour. An empty callback schedules
    /// nothing and gives an empty handle.
    static Engine::TimerHandle CallMethodWithDelay(Action callback, float delay, Engine::Object* owner = nullptr,
                                                   Engine::UpdateSegment segment = Engine::UpdateSegment::Update);

    /// After `delay` seconds of game time, calls `callback` (a routine of this behaviour).
    void CallMethod(Action callback, float delay);
    /// The same counted in real time (slow motion and a time scale of 0 do not matter).
    Engine::RoutineHandle CallMethodRealtime(Action callback, float delay);
    /// Calls `callback` every `period` seconds of game time until this behaviour stops.
    Engine::RoutineHandle CallMethodContinuously(Action callback, float period);
    /// Calls `callback` ceil(total / period) times, one period of game time apart,
    /// then `completion`. With a ratio of 0 or less, or a period of 0 or less (which
    /// would never end), only `completion` runs, at once.
    Engine::RoutineHandle CallMethodPeriodically(Action callback, float total, float period, Action completion = {});
    /// Counts `seconds` down in real time, `period` at a time: each tick receives the
    /// new remainder (the last one 0, or below 0 when the period does not divide the
    /// seconds), then `finish` runs. With nothing to count, or a period of 0 or less
    /// (which would never end), `finish` runs at once without a tick.
    Engine::RoutineHandle CountdownRealtime(int seconds, int period, std::function<void(int)> tick, Action finish);
    Engine::RoutineHandle CountdownRealtime(float seconds, float period, std::function<void(float)> tick,
                                            Action finish);

protected:
    GameBehaviour() = default;

private:
    template <class R>
    static bool IsLive(const R& reference) {
        if constexpr (std::is_pointer_v<R>)
            return reference && Engine::IsAlive(dynamic_cast<const Engine::Object*>(reference));
        else if constexpr (std::is_same_v<R, std::nullptr_t>)
            return false;
        else
            return static_cast<bool>(reference);   // Ref<T>: empty once destroyed
    }
    void ReportUnassigned(std::string_view expectedType) const;

    template <class T>
    static const T* ComponentTemplate(const Engine::Template* tmpl, const std::string& resourcePath) {
        if (!tmpl) return nullptr;   // Resources has logged why
        const T* original = tmpl->GetComponent<T>();
        if (!original)
            Tolvar::Core::Log::Error(Tolvar::Core::Log::Of<GameBehaviour>(),
                                     "LoadAndInstantiate: the template \"" + resourcePath + "\" has no " +
                                         std::string(ShortTypeName<T>()) + " on its root");
        return original;
    }
    template <class T>
    static constexpr std::string_view ShortTypeName() { return Tolvar::Core::ShortTypeName<T>(); }

    static Engine::Transform* ParentTransform(Engine::GameObject* parent) {
        return parent ? parent->transform() : nullptr;
    }
    static void ResetLocalPlacement(Engine::Transform* t);
    static void SetLocalPlacement(Engine::Transform* t, const glm::vec3& localPosition, const glm::quat& localRotation);
};
