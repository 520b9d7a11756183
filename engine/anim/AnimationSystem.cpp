/*
 * Keeps the live animators and pose modifiers in sorted lists and drives both from the frame loop.
 * Each pass first drops entries whose component has died, then works from a scratch copy, because
 * code called from the loop can add, remove or destroy entries. Update and FixedStep split the
 * animators by update mode, so one mode advances in just one of them, and RunModifiers closes the
 * pass.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace Engine {

AnimationSystem& AnimationSystem::Get() {
    // Never destroyed: the systems registry keeps a pointer to it.
    static AnimationSystem* system = [] {
        auto* s = new AnimationSystem();
        Systems::Register(s, kAnimationSystemOrder);
        return s;
    }();
    return *system;
}

void AnimationSystem::OnAfterUpdate(double deltaTime) { Update(deltaTime, Time::unscaledDeltaTime()); }

void AnimationSystem::Add(Animator* animator) {
    for (auto& e : animators_)
        if (e.animator.Get() == animator) return;
    // Creation order keeps every run the same, whatever order objects were enabled in.
    AnimatorEntry entry{Ref<Animator>(animator), animator->CreationOrder()};
    // upper_bound relies on the list being sorted by order already; inserting at its result keeps
    // it so.
    auto at = std::upper_bound(animators_.begin(), animators_.end(), entry.order,
                               [](uint64_t o, const AnimatorEntry& e) { return o < e.order; });
    animators_.insert(at, std::move(entry));
}

void AnimationSystem::Remove(Animator* animator) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [&](const AnimatorEntry& e) {
                                        Animator* a = e.animator.Get();
                                        return !a || a == animator;
                                    }),
                     animators_.end());
}

void AnimationSystem::AddModifier(Component* owner, IPoseModifier* modifier) {
    for (auto& e : modifiers_)
        if (e.modifier == modifier && e.owner) return;
    // An entry with this pointer but a dead owner is left over from a destroyed component whose
    // address is in use again, so it goes first.
    RemoveModifier(modifier);
    // PoseOrder is read once here; a modifier whose order changes must be removed and added again
    // to move.
    ModifierEntry entry{Ref<Component>(owner), modifier, modifier->PoseOrder(), owner->CreationOrder()};
    auto at = std::upper_bound(modifiers_.begin(), modifiers_.end(), entry, [](const ModifierEntry& a, const ModifierEntry& b) {
        return a.poseOrder != b.poseOrder ? a.poseOrder < b.poseOrder : a.order < b.order;
    });
    modifiers_.insert(at, std::move(entry));
}

void AnimationSystem::RemoveModifier(IPoseModifier* modifier) {
    modifiers_.erase(std::remove_if(modifiers_.begin(), modifiers_.end(),
                                    [&](const ModifierEntry& e) { return e.modifier == modifier || !e.owner; }),
                     modifiers_.end());
}

void AnimationSystem::Prune() {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const AnimatorEntry& e) { return !e.animator; }),
                     animators_.end());
    modifiers_.erase(std::remove_if(modifiers_.begin(), modifiers_.end(), [](const ModifierEntry& e) { return !e.owner; }),
                     modifiers_.end());
}

void AnimationSystem::Update(double deltaTime, double unscaledDeltaTime) {
    Prune();
    // A copy: events delivered by one animator may enable or destroy others.
    std::vector<Ref<Animator>>& refs = animatorScratch_;
    // Update and FixedStep share this scratch list, so neither may be called from inside the
    // other's loop.
    refs.clear();
    for (auto& e : animators_) refs.push_back(e.animator);
    for (auto& ref : refs) {
        // Looked up at its turn, since an earlier animator's events may have destroyed or disabled
        // this one.
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        if (a->updateMode == AnimatorUpdateMode::Normal) a->Advance(deltaTime);
        else if (a->updateMode == AnimatorUpdateMode::UnscaledTime) a->Advance(unscaledDeltaTime);
    }
    RunModifiers(deltaTime);
}

void AnimationSystem::FixedStep(double fixedDeltaTime) {
    Prune();
    std::vector<Ref<Animator>>& refs = animatorScratch_;
    refs.clear();
    for (auto& e : animators_)
        if (Animator* a = e.animator.Get(); a && a->updateMode == AnimatorUpdateMode::AnimatePhysics) refs.emplace_back(a);
    bool any = false;
    for (auto& ref : refs) {
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Advance(fixedDeltaTime);
        any = true;
    }
    if (any) RunModifiers(fixedDeltaTime);
}

void AnimationSystem::RunModifiers(double deltaTime) {
    Prune();
    auto& list = modifierScratch_;
    list.clear();
    for (auto& e : modifiers_) list.emplace_back(e.owner, e.modifier);
    // Backwards, because a later modifier started from an earlier one's output: undoing the one at
    // 100 uncovers what the one at 0 wrote, which that one can then undo. All restoring ends
    // before any modifying begins.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first) it->second->RestorePose();
    for (auto& [owner, modifier] : list)
        if (owner) modifier->ModifyPose(deltaTime);
}

} // namespace Engine
