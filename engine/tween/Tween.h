#pragma once
// Tweens: values animated over time by the tween manager (a system that runs in
// the frame's tween pass, after late update). A tween is reached through a
// TweenHandle, a small value that reads as inactive once the tween is killed or
// has completed and been removed, so holding one never dangles.
//
//   Tweens::LocalMoveY(t, 2.0f, 0.5).SetEase(Ease::OutBack).SetDelay(1).OnComplete([] { ... });
//
// Settings apply until the tween first runs (its start value is read then, after
// the delay); changing them later is allowed but takes effect from that point.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/tween/Ease.h"

namespace Engine {

class Object;

/// What a tween does at the end of each of its loops.
enum class LoopType {
    Restart,       // jump back to the start
    Yoyo,          // play backwards, then forwards again
    Incremental,   // carry on from the end by the same change again
};
const char* LoopTypeName(LoopType type);
bool LoopTypeFromName(std::string_view name, LoopType& out);

/// How a rotation tween travels.
enum class RotateMode {
    Fast,            // the shortest way to the target rotation
    FastBeyond360,   // Euler angles interpolated as given, so 720 turns twice
};
const char* RotateModeName(RotateMode mode);
bool RotateModeFromName(std::string_view name, RotateMode& out);

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint64_t id) : id_(id) {}

    uint64_t Id() const { return id_; }
    /// Not killed (a completed tween with auto-kill is killed at completion).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// Active, not paused and not complete.
    bool IsPlaying() const;
    bool IsComplete() const;
    bool IsSequence() const;

    // --- Settings (chainable; nothing happens on an inactive handle) ------------
    TweenHandle& SetEase(Ease ease);
    /// Back curves: overshoot; elastic curves: amplitude and period.
    TweenHandle& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    /// Seconds before the first loop starts (once, not per loop).
    TweenHandle& SetDelay(double seconds);
    /// Number of loops; -1 loops forever.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The end value is an offset from the start value.
    TweenHandle& SetRelative(bool relative = true);
    /// Runs on real time, unaffected by the time scale (slow motion, pause).
    TweenHandle& SetUnscaledTime(bool unscaled = true);
    /// Kept after completion (so it can be restarted) when false.
    TweenHandle& SetAutoKill(bool autoKill);
    TweenHandle& SetId(std::string id);
    /// The object the tween works on; the tween dies quietly with it. Shortcut
    /// tweens set this themselves.
    TweenHandle& SetTarget(const Object* target);
    /// Plays from the given value to the current one (applied at once).
    TweenHandle& From();

    TweenHandle& OnStart(std::function<void()> callback);
    TweenHandle& OnUpdate(std::function<void()> callback);
    TweenHandle& OnStepComplete(std::function<void()> callback);
    TweenHandle& OnComplete(std::function<void()> callback);
    TweenHandle& OnKill(std::function<void()> callback);

    // --- Sequences (only on a handle made by Tweens::Sequence()) ---------------
    /// Adds a tween after everything so far. The tween must not have run yet and
    /// must not loop forever; the sequence owns it from now on.
    TweenHandle& Append(TweenHandle tween);
    /// Adds a tween starting with the last appended one.
    TweenHandle& Join(TweenHandle tween);
    TweenHandle& Insert(double atSeconds, TweenHandle tween);
    TweenHandle& AppendInterval(double seconds);
    /// Shifts everything added so far later by `seconds`.
    TweenHandle& PrependInterval(double seconds);
    TweenHandle& AppendCallback(std::function<void()> callback);
    TweenHandle& InsertCallback(double atSeconds, std::function<void()> callback);

    // --- Control ------------------------------------------------------------
    TweenHandle& Play();
    TweenHandle& Pause();
    TweenHandle& TogglePause();
    /// Stops the tween where it is (or at its end, with `complete`).
    void Kill(bool complete = false);
    /// Jumps to the end, firing the callbacks (not for infinite loops).
    void Complete();
    /// Back to the start and playing.
    void Restart(bool includeDelay = true);
    /// Back to the start (start values applied) and paused.
    void Rewind();
    /// To a point of the timeline (seconds, delay included).
    void Goto(double seconds, bool andPlay = false);

    /// Length of one loop, or of all loops (delay not included); -1 for infinite.
    double Duration(bool includeLoops = true) const;
    /// Time played, delay not included.
    double Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    double Delay() const;

    bool operator==(const TweenHandle& o) const { return id_ == o.id_; }

private:
    uint64_t id_ = 0;
};

} // namespace Engine
