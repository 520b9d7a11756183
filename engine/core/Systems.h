#pragma once
// Engine services that take part in the frame (physics, animation, input, UI,
// tweens) register here; the frame loop calls them at fixed points:
//
//   per fixed step:  FixedUpdate behaviours -> OnFixedStep (physics step) -> OnAfterFixedStep (contacts)
//   then:            OnInput -> Start -> Update -> scheduler/routines -> OnAfterUpdate (animation, IK)
//                    -> LateUpdate -> OnLateUpdate -> OnTweens -> OnEndOfFrame -> destroys -> scene load
//
// Systems are called in ascending `order`, then registration order.
#include <string>
#include <vector>

namespace Engine {

class ISystem {
public:
    virtual ~ISystem() = default;
    virtual const char* SystemName() const = 0;
    virtual void OnFixedStep(double /*fixedDeltaTime*/) {}
    virtual void OnAfterFixedStep() {}
    virtual void OnInput() {}
    virtual void OnAfterUpdate(double /*deltaTime*/) {}
    virtual void OnLateUpdate(double /*deltaTime*/) {}
    virtual void OnTweens(double /*deltaTime*/, double /*unscaledDeltaTime*/) {}
    virtual void OnEndOfFrame() {}
    /// A new scene is about to be built (old scene objects are gone).
    virtual void OnSceneChanged() {}
};

class Systems {
public:
    static void Register(ISystem* system, int order = 0);
    static void Unregister(ISystem* system);
    static const std::vector<ISystem*>& All();
};

} // namespace Engine
