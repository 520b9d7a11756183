#pragma once
// Runs the animation part of a frame, in this order:
//   1. animators advance and write their poses (normal ones by the frame's game
//      time, unscaled ones by real time; physics ones in each fixed step instead);
//   2. pose modifiers adjust the result: full-body IK, then aim IK, then the
//      ragdolls' hit reactions.
// All of it happens before the next physics step syncs the bone colliders.
//
// Modifiers change bones in place, so a bone that nobody re-animated since the
// last pass would collect corrections frame after frame. Each modifier
// therefore puts back the pose it started from (for the bones that still hold
// its own output) before the modifiers run again, last modifier first.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Systems.h"

namespace Engine {

class Animator;
class Component;

class IPoseModifier {
public:
    virtual ~IPoseModifier() = default;
    /// Lower runs first: full-body IK 0, aim IK 100, ragdoll reactions 200.
    virtual int PoseOrder() const = 0;
    /// Puts back the pose this modifier started from on the bones that still hold its output.
    virtual void RestorePose() = 0;
    virtual void ModifyPose(double deltaTime) = 0;
};

/// Before physics (order 0), so a physics-mode pose is in place when the step syncs the bone colliders.
inline constexpr int kAnimationSystemOrder = -100;

class AnimationSystem final : public ISystem {
public:
    /// The one system, registered with the frame loop on first use.
    static AnimationSystem& Get();

    const char* SystemName() const override { return "Animation"; }
    void OnFixedStep(double fixedDeltaTime) override { FixedStep(fixedDeltaTime); }
    /// Normal animators by the frame's game time, unscaled ones by its real time.
    void OnAfterUpdate(double deltaTime) override;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    /// `owner` is the component implementing the modifier (its lifetime guards the pointer).
    void AddModifier(Component* owner, IPoseModifier* modifier);
    void RemoveModifier(IPoseModifier* modifier);

    /// One frame: normal animators advance by `deltaTime`, unscaled ones by
    /// `unscaledDeltaTime`; then the pose modifiers run.
    void Update(double deltaTime, double unscaledDeltaTime);
    /// One fixed step: physics-mode animators advance, then the modifiers run when any did.
    void FixedStep(double fixedDeltaTime);
    /// The pose modifiers alone (restore, then modify).
    void RunModifiers(double deltaTime);

    size_t AnimatorCount() const { return animators_.size(); }

private:
    AnimationSystem() = default;
    struct AnimatorEntry {
        Ref<Animator> animator;
        uint64_t order;
    };
    struct ModifierEntry {
        Ref<Component> owner;
        IPoseModifier* modifier;
        int poseOrder;
        uint64_t order;
    };
    void Prune();

    std::vector<AnimatorEntry> animators_;
    std::vector<ModifierEntry> modifiers_;
    std::vector<Ref<Animator>> animatorScratch_;
    std::vector<std::pair<Ref<Component>, IPoseModifier*>> modifierScratch_;
};

} // namespace Engine
