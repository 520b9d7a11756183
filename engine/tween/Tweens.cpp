/*
 * Builds ready-made tweens and hands them to the tween manager, returning only a handle to each.
 * Each public function describes a property as a getter and a setter, and a few private builders
 * wrap that pair in a tween core, set its length and pass ownership on. Nothing is animated here:
 * the getter is first read when the tween starts or when From() is called, and the setter runs as
 * values are applied. The transform shortcuts capture a raw pointer and also name that transform
 * as the target, which ties the tween's life to it. The generic ones set no target, so their
 * callers have to manage the lifetime.
 */
#include "engine/tween/Tweens.h"

#include <memory>

#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace Engine::Tweens {

namespace {

// T is named by the caller because it picks the TweenMath overloads, while Get and Set are deduced
// from the lambdas passed in.
template <class T, class Get, class Set>
TweenHandle Make(Get&& get, Set&& set, T end, double duration, const Object* target) {
    auto core = std::make_unique<Tweener<T>>(std::forward<Get>(get), std::forward<Set>(set), end);
    // Settings go on the core before it is moved, since the manager owns it afterwards and this
    // pointer is null. A negative duration such as -1 becomes 0.
    core->duration = std::max(0.0, duration);
    TweenHandle h = TweenManager::Get().Add(std::move(core));
    // Without a target the tween is not tied to any object's life, and killing by target does not
    // find it.
    if (target) h.SetTarget(target);
    return h;
}

// get and set carry the property, so t serves only as the target here. The one float parameter is
// read by isShake: elasticity for a punch, randomness in degrees for a shake.
TweenHandle MakeShake(Transform* t, std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
                      glm::vec3 strength, double duration, int vibrato, float elasticityOrRandomness, bool isShake,
                      bool fadeOut) {
    auto core = std::make_unique<ShakeTweener>(std::move(get), std::move(set), strength, vibrato,
                                               elasticityOrRandomness, isShake, fadeOut);
    core->duration = std::max(0.0, duration);
    return TweenManager::Get().Add(std::move(core)).SetTarget(t);
}

// Rotation punches and shakes work on an offset about the rotation at the start.
TweenHandle MakeRotationShake(Transform* t, glm::vec3 strength, double duration, int vibrato, float param, bool isShake,
                              bool fadeOut) {
    // Getter and setter are separate function objects, so the starting rotation has to sit in
    // shared storage for the setter to see what the getter stored. Until the getter runs it holds
    // the identity rotation.
    auto base = std::make_shared<glm::quat>(1, 0, 0, 0);
    return MakeShake(
        t,
        [t, base] {
            *base = t->localRotation();
            // Reporting zero makes the swing run in Euler degrees around zero instead of around
            // the real rotation. An offset of (0, 0, 15) then gives the base turned 15 degrees
            // about its own z axis, because the offset is multiplied on the right, and an offset
            // of zero gives the base back.
            return glm::vec3(0.0f);
        },
        [t, base](const glm::vec3& v) { t->SetLocalRotation(*base * EulerDegrees(v)); }, strength, duration, vibrato,
        param, isShake, fadeOut);
}

// The local flag is captured by both lambdas, so reading and writing always use the same space.
// Mixing them would make a transform with a rotated parent jump on the first applied value.
TweenHandle MakeRotation(Transform* t, bool local, glm::vec3 euler, double duration, RotateMode mode) {
    auto get = [t, local] { return local ? t->localRotation() : t->rotation(); };
    auto set = [t, local](const glm::quat& q) { local ? t->SetLocalRotation(q) : t->SetRotation(q); };
    auto core = std::make_unique<RotationTweener>(get, set, euler, mode);
    core->duration = std::max(0.0, duration);
    return TweenManager::Get().Add(std::move(core)).SetTarget(t);
}

TweenHandle MakeRotation(Transform* t, bool local, glm::quat to, double duration) {
    auto get = [t, local] { return local ? t->localRotation() : t->rotation(); };
    auto set = [t, local](const glm::quat& q) { local ? t->SetLocalRotation(q) : t->SetRotation(q); };
    auto core = std::make_unique<RotationTweener>(get, set, to);
    core->duration = std::max(0.0, duration);
    return TweenManager::Get().Add(std::move(core)).SetTarget(t);
}

// One axis of a vector property.
template <class Get, class Set>
TweenHandle Axis(Transform* t, int axis, float to, double duration, Get get, Set set) {
    // The getter is called through a member pointer, and axis indexes its result: 0 is x, 1 is y,
    // 2 is z.
    return Make<float>([t, axis, get] { return (t->*get)()[axis]; },
                       [t, axis, get, set](const float& v) {
                           // The whole vector is read again on each write and only one component
                           // replaced. Tweens on the other axes, or code moving them, therefore
                           // keep their effect; a vector captured at the start would undo it.
                           glm::vec3 p = (t->*get)();
                           p[axis] = v;
                           (t->*set)(p);
                       },
                       to, duration, t);
}

glm::vec3 WorldPosition(const Transform* t) { return t->position(); }

} // namespace

// The tweener passes its value by const reference, and the lambda adapts that to a setter taking
// it by value. If get or set refers to an object, call SetTarget or kill the tween before that
// object goes away.
TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, double duration) {
    return Make<float>(std::move(get), [set = std::move(set)](const float& v) { set(v); }, end, duration, nullptr);
}
TweenHandle To(std::function<double()> get, std::function<void(double)> set, double end, double duration) {
    return Make<double>(std::move(get), [set = std::move(set)](const double& v) { set(v); }, end, duration, nullptr);
}
TweenHandle To(std::function<glm::vec2()> get, std::function<void(const glm::vec2&)> set, glm::vec2 end, double duration) {
    return Make<glm::vec2>(std::move(get), std::move(set), end, duration, nullptr);
}
TweenHandle To(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set, glm::vec3 end, double duration) {
    return Make<glm::vec3>(std::move(get), std::move(set), end, duration, nullptr);
}
TweenHandle To(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set, glm::vec4 end, double duration) {
    return Make<glm::vec4>(std::move(get), std::move(set), end, duration, nullptr);
}
TweenHandle To(std::function<Color()> get, std::function<void(const Color&)> set, Color end, double duration) {
    return Make<Color>(std::move(get), std::move(set), end, duration, nullptr);
}

// The shared value stands in for a property: the getter reads it as the start and the setter keeps
// it current. From 2 to 10 at eased progress 0.25, onValue receives 2 + 8 * 0.25 = 4. With From()
// the direction turns round, from 10 to 2.
TweenHandle Float(float from, float to, double duration, std::function<void(float)> onValue) {
    auto value = std::make_shared<float>(from);
    return Make<float>([value] { return *value; },
                       [value, onValue = std::move(onValue)](const float& v) {
                           *value = v;
                           // An empty onValue is allowed; the stored value still advances.
                           if (onValue) onValue(v);
                       },
                       to, duration, nullptr);
}

// All the waiting is in the delay; the tween itself has zero length, so it completes once the
// delay has passed and the completion callback is the call. A negative delay counts as 0, which
// still leaves the call to the manager's pass instead of making it here.
TweenHandle DelayedCall(double delay, std::function<void()> callback, bool unscaled) {
    auto core = std::make_unique<EmptyTween>();
    core->delay = std::max(0.0, delay);
    core->duration = 0;
    core->unscaled = unscaled;
    core->onComplete = std::move(callback);
    return TweenManager::Get().Add(std::move(core));
}

TweenHandle Sequence() { return TweenManager::Get().Add(std::make_unique<SequenceCore>()); }

TweenHandle Move(Transform* t, glm::vec3 to, double duration) {
    return Make<glm::vec3>([t] { return t->position(); }, [t](const glm::vec3& v) { t->SetPosition(v); }, to, duration, t);
}
// World-space counterpart of the Axis shortcuts: y and z are read afresh on each write, so MoveX
// and MoveY can run together on one transform.
TweenHandle MoveX(Transform* t, float to, double d) {
    return Make<float>([t] { return WorldPosition(t).x; },
                       [t](const float& v) { glm::vec3 p = t->position(); p.x = v; t->SetPosition(p); }, to, d, t);
}
TweenHandle MoveY(Transform* t, float to, double d) {
    return Make<float>([t] { return WorldPosition(t).y; },
                       [t](const float& v) { glm::vec3 p = t->position(); p.y = v; t->SetPosition(p); }, to, d, t);
}
TweenHandle MoveZ(Transform* t, float to, double d) {
    return Make<float>([t] { return WorldPosition(t).z; },
                       [t](const float& v) { glm::vec3 p = t->position(); p.z = v; t->SetPosition(p); }, to, d, t);
}
TweenHandle LocalMove(Transform* t, glm::vec3 to, double duration) {
    return Make<glm::vec3>([t] { return t->localPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); }, to,
                           duration, t);
}
TweenHandle LocalMoveX(Transform* t, float to, double d) {
    return Axis(t, 0, to, d, &Transform::localPosition, &Transform::SetLocalPosition);
}
TweenHandle LocalMoveY(Transform* t, float to, double d) {
    return Axis(t, 1, to, d, &Transform::localPosition, &Transform::SetLocalPosition);
}
TweenHandle LocalMoveZ(Transform* t, float to, double d) {
    return Axis(t, 2, to, d, &Transform::localPosition, &Transform::SetLocalPosition);
}
TweenHandle Scale(Transform* t, glm::vec3 to, double duration) {
    return Make<glm::vec3>([t] { return t->localScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, to,
                           duration, t);
}
// The target is the same for all three axes, not a factor: scaling (1, 2, 1) to 2 ends at (2, 2,
// 2), not (2, 4, 2).
TweenHandle Scale(Transform* t, float to, double duration) { return Scale(t, glm::vec3(to), duration); }
TweenHandle ScaleX(Transform* t, float to, double d) { return Axis(t, 0, to, d, &Transform::localScale, &Transform::SetLocalScale); }
TweenHandle ScaleY(Transform* t, float to, double d) { return Axis(t, 1, to, d, &Transform::localScale, &Transform::SetLocalScale); }
TweenHandle ScaleZ(Transform* t, float to, double d) { return Axis(t, 2, to, d, &Transform::localScale, &Transform::SetLocalScale); }

// The bool passed on selects world (false) or local (true) rotation. The mode exists only for
// Euler targets, since a quaternion cannot express more than one full turn.
TweenHandle Rotate(Transform* t, glm::vec3 euler, double d, RotateMode mode) { return MakeRotation(t, false, euler, d, mode); }
TweenHandle Rotate(Transform* t, glm::quat to, double d) { return MakeRotation(t, false, to, d); }
TweenHandle LocalRotate(Transform* t, glm::vec3 euler, double d, RotateMode mode) { return MakeRotation(t, true, euler, d, mode); }
TweenHandle LocalRotate(Transform* t, glm::quat to, double d) { return MakeRotation(t, true, to, d); }

// The two trailing flags are isShake and fadeOut, so punches always take the decaying form.
TweenHandle PunchScale(Transform* t, glm::vec3 punch, double duration, int vibrato, float elasticity) {
    return MakeShake(t, [t] { return t->localScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, punch,
                     duration, vibrato, elasticity, false, true);
}
TweenHandle PunchPosition(Transform* t, glm::vec3 punch, double duration, int vibrato, float elasticity) {
    return MakeShake(t, [t] { return t->localPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); }, punch,
                     duration, vibrato, elasticity, false, true);
}
// The punch is in degrees and goes through the rotation variant, because a quaternion cannot be
// swung as a plain vector.
TweenHandle PunchRotation(Transform* t, glm::vec3 punch, double duration, int vibrato, float elasticity) {
    return MakeRotationShake(t, punch, duration, vibrato, elasticity, false, true);
}
TweenHandle ShakeScale(Transform* t, glm::vec3 strength, double duration, int vibrato, float randomness, bool fadeOut) {
    return MakeShake(t, [t] { return t->localScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, strength,
                     duration, vibrato, randomness, true, fadeOut);
}
// One strength for all axes, so 0.5 becomes (0.5, 0.5, 0.5); the axes are not locked together as a
// uniform scale.
TweenHandle ShakeScale(Transform* t, float strength, double duration, int vibrato, float randomness, bool fadeOut) {
    return ShakeScale(t, glm::vec3(strength), duration, vibrato, randomness, fadeOut);
}
// Works on the local position, so a shaken child still follows a moving parent.
TweenHandle ShakePosition(Transform* t, glm::vec3 strength, double duration, int vibrato, float randomness, bool fadeOut) {
    return MakeShake(t, [t] { return t->localPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); },
                     strength, duration, vibrato, randomness, true, fadeOut);
}
TweenHandle ShakeRotation(Transform* t, glm::vec3 strength, double duration, int vibrato, float randomness, bool fadeOut) {
    return MakeRotationShake(t, strength, duration, vibrato, randomness, true, fadeOut);
}

} // namespace Engine::Tweens
