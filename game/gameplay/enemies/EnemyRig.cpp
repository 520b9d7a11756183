/*
 * Wraps the engine's animator, aim IK and ragdoll in small objects that an enemy drives through
 * its own interfaces. The three factory functions at the end build these adapters, which pass the
 * calls on. The component is looked up afresh at each call, so once it is gone the setters do
 * nothing and the transform queries return null. Hits take one more step: the body part is first
 * matched to this enemy's own ragdoll.
 */
#include "game/gameplay/enemies/EnemyRig.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ik/AimIK.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/Ragdoll.h"

namespace {

// The adapters hold weak references: the character may go before its enemy.

constexpr float kLayerFadeSeconds = 0.25f;

class AnimatorAdapter final : public IEnemyAnimator {
public:
    explicit AnimatorAdapter(Engine::Animator* a) : animator_(a) {}
    void SetTrigger(std::string_view name) override {
        if (Engine::Animator* a = animator_.Get()) a->SetTrigger(name);
    }
    void SetLayerWeight(int layer, float weight) override {
        // Faded: the aim and idle layers swapped in one frame snap the arms across the body.
        if (Engine::Animator* a = animator_.Get()) a->FadeLayerWeight(layer, weight, kLayerFadeSeconds);
    }
    void SetApplyRootMotion(bool on) override {
        if (Engine::Animator* a = animator_.Get()) a->applyRootMotion = on;
    }
    // Replaces the interface's default of null with the transform of the object that holds the
    // animator.
    Engine::Transform* Body() const override {
        Engine::Animator* a = animator_.Get();
        return a ? a->transform() : nullptr;
    }

private:
    Engine::Ref<Engine::Animator> animator_;
};

class AimIKAdapter final : public IEnemyAimIK {
public:
    explicit AimIKAdapter(Engine::AimIK* ik) : ik_(ik) {}
    void SetAimWeight(float weight) override {
        if (Engine::AimIK* ik = ik_.Get()) ik->weight = weight;
    }

private:
    Engine::Ref<Engine::AimIK> ik_;
};

class RagdollAdapter final : public IEnemyRagdoll {
public:
    explicit RagdollAdapter(Engine::Ragdoll* r) : ragdoll_(r) {}
    void SetKinematicMode() override {
        if (Engine::Ragdoll* r = ragdoll_.Get()) r->SetKinematicMode();
    }
    void SetActiveMode() override {
        if (Engine::Ragdoll* r = ragdoll_.Get()) r->SetActiveMode();
    }
    void KillRagdoll() override {
        if (Engine::Ragdoll* r = ragdoll_.Get()) r->Kill();
    }
    void ClearVelocities() override {
        if (Engine::Ragdoll* r = ragdoll_.Get()) r->ClearVelocities();
    }
    Engine::Transform* RootTarget() const override {
        const Engine::Ragdoll* r = ragdoll_.Get();
        return r ? r->rootTarget() : nullptr;
    }
    // Makes the same check as Hit, so a true answer means that a Hit made right away reaches a
    // receiver.
    bool HasHitReceiver(const Engine::Rigidbody* part) const override { return Receiver(part) != nullptr; }
    void Hit(Engine::Rigidbody* part, float unpin, const glm::vec3& force, const glm::vec3& point) override {
        if (Engine::RagdollHitReceiver* receiver = Receiver(part)) receiver->Hit(unpin, force, point);
    }

private:
    // Null when the part is null, has no receiver, or its receiver belongs to another ragdoll. A
    // shot that strikes a second enemy's arm thus does nothing through this adapter.
    Engine::RagdollHitReceiver* Receiver(const Engine::Rigidbody* part) const {
        Engine::RagdollHitReceiver* receiver = part ? part->GetComponent<Engine::RagdollHitReceiver>() : nullptr;
        // Only the parts of this enemy's own body.
        return receiver && receiver->ragdoll() == ragdoll_.Get() ? receiver : nullptr;
    }
    Engine::Ref<Engine::Ragdoll> ragdoll_;
};

} // namespace

// A null component gives a null pointer, not an idle adapter, so the caller must test the result.
// The caller owns the adapter, not the component; the same holds for the two functions below.
std::unique_ptr<IEnemyAnimator> AdaptAnimator(Engine::Animator* animator) {
    return animator ? std::make_unique<AnimatorAdapter>(animator) : nullptr;
}
std::unique_ptr<IEnemyAimIK> AdaptAimIK(Engine::AimIK* aimIK) {
    return aimIK ? std::make_unique<AimIKAdapter>(aimIK) : nullptr;
}
std::unique_ptr<IEnemyRagdoll> AdaptRagdoll(Engine::Ragdoll* ragdoll) {
    return ragdoll ? std::make_unique<RagdollAdapter>(ragdoll) : nullptr;
}
