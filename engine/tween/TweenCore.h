#pragma once
// The tween manager's internals: the timeline every tween shares (delay, loops,
// callbacks) and the kinds of tween built on it. Game code uses Tween.h and
// Tweens.h; this header is for the shortcuts and tests of the engine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace Engine {

class SequenceCore;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    uint64_t id = 0;

    // Settings.
    double delay = 0;
    double duration = 0;   // one loop
    int loops = 1;         // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    float overshoot = kEaseDefault;
    float period = 0;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;
    bool isFrom = false;
    std::string stringId;
    bool hasTarget = false;
    ObjectHandle target;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool playing = true;
    bool started = false;    // start values taken
    bool complete = false;
    bool killed = false;
    double time = 0;         // timeline position: delay, then the loops
    int completedLoops = 0;
    int appliedLoop = -1;    // the loop last applied, -1 before the first
    SequenceCore* parent = nullptr;

    bool TargetAlive() const;
    /// Delay plus every loop; infinite for endless loops.
    double FullDuration() const;
    /// Moves to timeline position t (clamped), applying values and firing the
    /// callbacks passed on the way when `callbacks` is set.
    void GotoTime(double t, bool callbacks);
    /// The eased progress of a loop at `pos` seconds into it.
    float EasedProgress(double pos, bool backward) const;

    virtual bool IsSequence() const { return false; }
    /// The start value is read here, when the delay has passed.
    virtual void Startup() = 0;
    /// Sets the value for loop `loop` at `pos` seconds into it.
    virtual void ApplyLoop(int loop, double pos, bool backward, bool callbacks) = 0;
    /// From(): the current value becomes the end, the given one is applied now.
    virtual void MakeFrom() {}
};

// --- Value arithmetic for the generic tweener --------------------------------------

namespace TweenMath {
inline float Add(float a, float b) { return a + b; }
inline float Sub(float a, float b) { return a - b; }
inline float Scale(float a, float s) { return a * s; }
inline double Add(double a, double b) { return a + b; }
inline double Sub(double a, double b) { return a - b; }
inline double Scale(double a, float s) { return a * s; }
template <int N> glm::vec<N, float> Add(const glm::vec<N, float>& a, const glm::vec<N, float>& b) { return a + b; }
template <int N> glm::vec<N, float> Sub(const glm::vec<N, float>& a, const glm::vec<N, float>& b) { return a - b; }
template <int N> glm::vec<N, float> Scale(const glm::vec<N, float>& a, float s) { return a * s; }
inline Color Add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Color Sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Color Scale(const Color& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
} // namespace TweenMath

/// A value of type T from its start to its end through a getter and a setter.
template <class T>
class Tweener final : public TweenCore {
public:
    Tweener(std::function<T()> get, std::function<void(const T&)> set, T endValue)
        : getter(std::move(get)), setter(std::move(set)), given(endValue) {}

    void Startup() override {
        if (isFrom) return;   // taken when From() was called
        start = getter();
        end = relative ? TweenMath::Add(start, given) : given;
    }
    void MakeFrom() override {
        end = getter();
        start = relative ? TweenMath::Add(end, given) : given;
        setter(start);
    }
    void ApplyLoop(int loop, double pos, bool backward, bool) override {
        float e = EasedProgress(pos, backward);
        T change = TweenMath::Sub(end, start);
        float k = loopType == LoopType::Incremental ? static_cast<float>(loop) + e : e;
        setter(TweenMath::Add(start, TweenMath::Scale(change, k)));
    }

    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T given, start{}, end{};
};

/// A rotation, the shortest way (Fast), by Euler angles as given (FastBeyond360),
/// or by an offset about the local axes (relative).
class RotationTweener final : public TweenCore {
public:
    RotationTweener(std::function<glm::quat()> get, std::function<void(const glm::quat&)> set,
                    glm::vec3 eulerEnd, RotateMode mode)
        : getter(std::move(get)), setter(std::move(set)), givenEuler(eulerEnd), mode(mode) {}
    RotationTweener(std::function<glm::quat()> get, std::function<void(const glm::quat&)> set, glm::quat end)
        : getter(std::move(get)), setter(std::move(set)), givenQuat(end), byQuat(true) {}

    void Startup() override;
    void MakeFrom() override;
    void ApplyLoop(int loop, double pos, bool backward, bool callbacks) override;

    std::function<glm::quat()> getter;
    std::function<void(const glm::quat&)> setter;
    glm::vec3 givenEuler{0.0f};
    glm::quat givenQuat{1, 0, 0, 0};
    bool byQuat = false;
    RotateMode mode = RotateMode::Fast;
    glm::quat start{1, 0, 0, 0}, end{1, 0, 0, 0};
    glm::vec3 startEuler{0.0f}, endEuler{0.0f};
};

/// Punch and shake: the value swings about its start and comes back to it.
/// Punch swings along one direction with decaying strength; shake goes to
/// random directions (within `randomness` degrees of the reverse of the last).
class ShakeTweener final : public TweenCore {
public:
    ShakeTweener(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set, glm::vec3 strength,
                 int vibrato, float elasticityOrRandomness, bool isShake, bool fadeOut)
        : getter(std::move(get)), setter(std::move(set)), strength(strength), vibrato(vibrato),
          elasticityOrRandomness(elasticityOrRandomness), isShake(isShake), fadeOut(fadeOut) {}

    void Startup() override;
    void ApplyLoop(int loop, double pos, bool backward, bool callbacks) override;

    std::function<glm::vec3()> getter;
    std::function<void(const glm::vec3&)> setter;
    glm::vec3 strength;
    int vibrato;
    float elasticityOrRandomness;
    bool isShake;
    bool fadeOut;
    glm::vec3 start{0.0f};
    std::vector<glm::vec3> offsets;   // waypoints about the start; first and last are zero
};

/// Nothing but time: intervals and delayed calls.
class EmptyTween final : public TweenCore {
public:
    void Startup() override {}
    void ApplyLoop(int, double, bool, bool) override {}
};

/// A timeline of tweens and callbacks, played as one tween.
class SequenceCore final : public TweenCore {
public:
    struct Child {
        double start;
        std::unique_ptr<TweenCore> tween;
    };
    struct Callback {
        double at;
        std::function<void()> fn;
    };

    bool IsSequence() const override { return true; }
    void Startup() override {}
    void ApplyLoop(int loop, double pos, bool backward, bool callbacks) override;

    void Add(double at, std::unique_ptr<TweenCore> tween);
    void AddCallback(double at, std::function<void()> fn);
    void Prepend(double seconds);

    std::vector<Child> children;
    std::vector<Callback> callbacks;
    double lastAppendStart = 0;
    double lastT = -1;      // sequence time last applied (-1: before the start of a loop)
    int lastLoop = -1;
};

} // namespace Engine
