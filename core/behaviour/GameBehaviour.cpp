/*
 * Gives components shared helpers for placing copies, finding parts and running code later. The
 * placing overloads narrow down step by step: a resource path is loaded to a template, a template
 * is reduced to its root object, and the engine copies that, after which a copy made for a parent
 * gets its local placement. Most timed calls wrap their callback in one of the coroutines below
 * and start it on this component. CallMethodWithDelay goes to the scheduler instead, with an owner
 * chosen by the caller.
 */
#include "core/behaviour/GameBehaviour.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/scene/ComponentRegistry.h"

using Engine::GameObject;
using Engine::Template;
using Engine::Transform;

namespace {

// The class name without its namespaces, as the log prefixes print it.
std::string WithoutNamespaces(const std::string& full) {
    // Only a "::" outside brackets moves the cut, so template arguments keep their namespaces:
    // "A::B<C::D>" gives "B<C::D>", and "(anonymous namespace)::Foo" gives "Foo".
    int depth = 0;
    size_t cut = 0;
    // Written as i + 1 < size so that an empty name doesn't wrap round and full[i + 1] stays
    // inside the string.
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        const char c = full[i];
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (depth == 0 && c == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

// --- The routines behind the timed calls --------------------------------------------
// Everything a routine uses is a parameter, so it lives in the coroutine's frame.

Engine::Routine Delayed(GameBehaviour::Action callback, float delay, bool realtime) {
    if (realtime) co_await Engine::WaitForSecondsRealtime(delay);
    else co_await Engine::WaitForSeconds(delay);
    // An empty callback is allowed: the routine still waits out the delay, then ends without doing
    // anything.
    if (callback) callback();
}

Engine::Routine Continuously(GameBehaviour::Action callback, float period) {
    Engine::WaitForSeconds wait(period);   // one wait, awaited again and again
    for (;;) {
        // The wait comes first, so the first call is made one period after the start, not at once.
        // The loop has no exit of its own; the routine has to be stopped from outside.
        co_await wait;
        if (callback) callback();
    }
}

Engine::Routine Periodically(GameBehaviour::Action callback, float total, float period,
                             GameBehaviour::Action completion) {
    // A period of 0 or less never brings the counter closer to the end.
    if (period > 0) {
        // Total and period are single precision on purpose: 3 s in steps of 0.3f is
        // ten calls, as the dice roll expects, where 3.0 / 0.3 in double precision
        // lands just above 10 and would give eleven.
        const float loops = total / period;
        Engine::WaitForSeconds wait(period);
        // A fraction rounds up to one more call: 1 s in steps of 0.4 s gives loops = 2.5, so the
        // counter runs through 0, 1 and 2 and the third call comes at about 1.2 s, past the total.
        for (long long counter = 0; counter < loops; ++counter) {
            co_await wait;
            if (callback) callback();
        }
    }
    // Reached in every case the loop ends by itself, also when the total or the period is 0 or
    // less; the completion then runs with no periodic call before it.
    if (completion) completion();
}

template <class N>
Engine::Routine Countdown(N seconds, N period, std::function<void(N)> tick, GameBehaviour::Action finish) {
    // A period of 0 or less would count for ever.
    if (period > 0) {
        Engine::WaitForSecondsRealtime wait(static_cast<double>(period));
        N remaining = seconds;
        // The last tick can be negative when the period doesn't divide the time: 5 s in steps of 2
        // ticks with 3, 1 and -1. A start of 0 or less gives no tick and goes straight to finish.
        while (remaining > 0) {
            co_await wait;
            remaining -= period;
            if (tick) tick(remaining);
        }
    }
    if (finish) finish();
}

} // namespace

// --- Placing copies ----------------------------------------------------------------------

GameObject* GameBehaviour::Instantiate(const GameObject* original) { return Engine::Instantiate(original); }

GameObject* GameBehaviour::Instantiate(const Template& original) { return Instantiate(original.Root()); }

GameObject* GameBehaviour::Instantiate(const GameObject* original, const glm::vec3& position,
                                       const glm::quat& rotation) {
    return Engine::Instantiate(original, position, rotation);
}

GameObject* GameBehaviour::Instantiate(const Template& original, const glm::vec3& position,
                                       const glm::quat& rotation) {
    return Instantiate(original.Root(), position, rotation);
}

GameObject* GameBehaviour::Instantiate(const GameObject* original, GameObject* parent) {
    // The copy may be null, and is then returned as it is. Otherwise it ends at the parent's
    // origin without rotation, and its scale is left as the engine's copy has it.
    GameObject* copy = Engine::Instantiate(original, ParentTransform(parent), true);
    if (copy) ResetLocalPlacement(copy->transform());
    return copy;
}

GameObject* GameBehaviour::Instantiate(const Template& original, GameObject* parent) {
    return Instantiate(original.Root(), parent);
}

GameObject* GameBehaviour::Instantiate(const GameObject* original, GameObject* parent,
                                       const glm::vec3& localPosition, const glm::quat& localRotation) {
    GameObject* copy = Engine::Instantiate(original, ParentTransform(parent), false);
    // Unlike the overload without a placement, this one also sets the local scale to 1, so a scale
    // on the original's root doesn't carry over to the copy.
    if (copy) SetLocalPlacement(copy->transform(), localPosition, localRotation);
    return copy;
}

GameObject* GameBehaviour::Instantiate(const Template& original, GameObject* parent,
                                       const glm::vec3& localPosition, const glm::quat& localRotation) {
    return Instantiate(original.Root(), parent, localPosition, localRotation);
}

GameObject* GameBehaviour::LoadAndInstantiate(const std::string& resourcePath, GameObject* parent) {
    auto tmpl = Engine::Resources::Load(resourcePath);
    // A resource that can't be loaded gives null, so callers must check the result. The local
    // handle keeps the template until the copy is made.
    return tmpl ? Instantiate(*tmpl, parent) : nullptr;
}

GameObject* GameBehaviour::LoadAndInstantiate(const std::string& resourcePath, GameObject* parent,
                                              const glm::vec3& localPosition, const glm::quat& localRotation) {
    auto tmpl = Engine::Resources::Load(resourcePath);
    return tmpl ? Instantiate(*tmpl, parent, localPosition, localRotation) : nullptr;
}

void GameBehaviour::ResetLocalPlacement(Transform* t) {
    t->SetLocalPosition(glm::vec3(0.0f));
    // glm::quat takes w first, so this is the identity rotation.
    t->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void GameBehaviour::SetLocalPlacement(Transform* t, const glm::vec3& localPosition, const glm::quat& localRotation) {
    t->SetLocalPosition(localPosition);
    t->SetLocalRotation(localRotation);
    t->SetLocalScale(glm::vec3(1.0f));
}

// --- Finding parts -----------------------------------------------------------------------

void GameBehaviour::ReportUnassigned(std::string_view expectedType) const {
    // The class that asked is the object's own class (the one whose method made
    // the check); the line itself is written by this class.
    const std::string caller = WithoutNamespaces(Engine::DemangledName(typeid(*this)));
    // This only logs; the caller carries on with its field still empty. A class Game::Door missing
    // an Image logs "Door : The component Image is not assigned!".
    Tolvar::Core::Log::Error(this, caller + " : The component " + std::string(expectedType) + " is not assigned!");
}

void GameBehaviour::CheckAndAssignSceneObject(Engine::Ref<GameObject>& field, const Transform* parent,
                                              std::string_view objectName) {
    // A field that is already set wins over the search by name, so a part assigned beforehand is
    // never replaced.
    if (field || !Engine::IsAlive(parent)) return;
    // Only direct children are looked at, and the first living one with the name is taken. Without
    // a match the field stays empty and nothing is logged here.
    for (Transform* child : parent->children()) {
        GameObject* go = child->gameObject();
        if (Engine::IsAlive(go) && go->name() == objectName) {
            field.Reset(go);
            return;
        }
    }
}

// --- Timed calls ---------------------------------------------------------------------------

Engine::TimerHandle GameBehaviour::CallMethodWithDelay(Action callback, float delay, Engine::Object* owner,
                                                       Engine::UpdateSegment segment) {
    // Nothing is scheduled for an empty callback, and the caller gets an empty handle.
    if (!callback) return {};
    Engine::CallOptions options;
    // The call is tied to the owner passed in, not to this component. A callback that captures
    // this can therefore outlive it unless this is also the owner.
    options.owner = owner;
    options.segment = segment;
    options.timeMode = Engine::TimeMode::Scaled;
    return Engine::Scheduler::Get().CallAfter(delay, std::move(callback), options);
}

void GameBehaviour::CallMethod(Action callback, float delay) {
    // The routine's handle is dropped, so a caller that may need to stop the call early can't do
    // so from here; the variants below return theirs.
    Engine::StartRoutine(this, Delayed(std::move(callback), delay, false));
}

Engine::RoutineHandle GameBehaviour::CallMethodRealtime(Action callback, float delay) {
    return Engine::StartRoutine(this, Delayed(std::move(callback), delay, true));
}

Engine::RoutineHandle GameBehaviour::CallMethodContinuously(Action callback, float period) {
    // Keep the handle if the calls must stop while this component lives on, as the routine doesn't
    // finish by itself.
    return Engine::StartRoutine(this, Continuously(std::move(callback), period));
}

Engine::RoutineHandle GameBehaviour::CallMethodPeriodically(Action callback, float total, float period,
                                                            Action completion) {
    // The callbacks are moved into the coroutine's own parameters, so they outlast this function,
    // which returns long before the last call.
    return Engine::StartRoutine(this, Periodically(std::move(callback), total, period, std::move(completion)));
}

Engine::RoutineHandle GameBehaviour::CountdownRealtime(int seconds, int period, std::function<void(int)> tick,
                                                       Action finish) {
    // Seconds and period must have the same type: with a lambda as tick, an int beside a float is
    // ambiguous between the two overloads and doesn't compile.
    return Engine::StartRoutine(this, Countdown<int>(seconds, period, std::move(tick), std::move(finish)));
}

Engine::RoutineHandle GameBehaviour::CountdownRealtime(float seconds, float period,
                                                       std::function<void(float)> tick, Action finish) {
    // Fractions are kept here: 2.5 s in steps of 1 ticks with 1.5, 0.5 and -0.5, so a tick that
    // shows the time has to cope with values below zero.
    return Engine::StartRoutine(this, Countdown<float>(seconds, period, std::move(tick), std::move(finish)));
}
