#pragma once
// Routines: C++20 coroutines owned by a behaviour, resumed by the frame loop.
//
//   Routine Blink(Light* light) {            // a member function works the same way
//       WaitForSeconds wait(0.5);            // one wait may be awaited again and again
//       for (;;) { co_await wait; light->Toggle(); }
//   }
//   RoutineHandle h = StartRoutine(this, Blink(light));
//
// A routine runs at once up to its first co_await, then resumes when its wait is
// over: scaled or real seconds and predicates after the behaviours' Update, the
// next fixed step before FixedUpdate, the end of the frame after the tweens. A wait
// never ends in the pass it began in, and time waits never end in the frame they
// began in. Routines of one pass resume in the order they were started.
//
// A routine belongs to its behaviour: when the behaviour is disabled, its object
// deactivated, or either destroyed, the routine stops silently (its frame and
// locals are destroyed, nothing after its current co_await runs). A routine that
// stops its own behaviour runs on to its next co_await, then stops.
//
// Pass what a routine needs as parameters (they are copied into its frame). The
// captures of a lambda coroutine live in the lambda, not the frame, and are gone
// once the lambda temporary is.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Routine;
class Routines;

/// The return type of a routine coroutine. Does nothing until given to StartRoutine.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        uint64_t id = 0;   // set when started
        std::exception_ptr exception;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsEmpty() const { return !handle_; }

private:
    friend class Routines;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

/// Names a started routine; empty when the start was refused. Stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { Seconds = 0, RealSeconds = 1, NextFrame = 2, FixedStep = 3, EndOfFrame = 4, Until = 5 };
const char* WaitKindName(WaitKind kind);
std::optional<WaitKind> WaitKindFromName(std::string_view name);

/// What every wait has in common: it tells the routine runner what it waits for.
class RoutineWait {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}

    WaitKind kind() const { return kind_; }

protected:
    explicit RoutineWait(WaitKind kind, double seconds = 0) : kind_(kind), seconds_(seconds) {}
    // Copied only as the wait it is: a WaitUntil sliced to its base would lose its predicate.
    RoutineWait(const RoutineWait&) = default;
    RoutineWait& operator=(const RoutineWait&) = default;
    WaitKind kind_;
    double seconds_;
    const std::function<bool()>* predicate_ = nullptr;
};

/// Scaled game seconds (never ends at time scale 0).
class WaitForSeconds : public RoutineWait {
public:
    explicit WaitForSeconds(double seconds) : RoutineWait(WaitKind::Seconds, seconds) {}
};

/// Real seconds, whatever the time scale.
class WaitForSecondsRealtime : public RoutineWait {
public:
    explicit WaitForSecondsRealtime(double seconds) : RoutineWait(WaitKind::RealSeconds, seconds) {}
};

/// The next frame's update.
class WaitForNextFrame : public RoutineWait {
public:
    WaitForNextFrame() : RoutineWait(WaitKind::NextFrame) {}
};

/// The next fixed step (resumes before the behaviours' FixedUpdate).
class WaitForFixedUpdate : public RoutineWait {
public:
    WaitForFixedUpdate() : RoutineWait(WaitKind::FixedStep) {}
};

/// The end of this frame (or of the next, when awaited at the end of a frame).
class WaitForEndOfFrame : public RoutineWait {
public:
    WaitForEndOfFrame() : RoutineWait(WaitKind::EndOfFrame) {}
};

/// Until the predicate holds, tested once per frame after the behaviours' Update.
class WaitUntil : public RoutineWait {
public:
    explicit WaitUntil(std::function<bool()> predicate)
        : RoutineWait(WaitKind::Until), predicateStore_(std::move(predicate)) {
        predicate_ = &predicateStore_;
    }
    WaitUntil(const WaitUntil& other) : WaitUntil(other.predicateStore_) {}
    WaitUntil& operator=(const WaitUntil&) = delete;

private:
    std::function<bool()> predicateStore_;
};

/// Starts `routine` on `owner` and runs it to its first co_await. Refused (with a
/// log line, and the routine destroyed unrun) when the owner is missing, destroyed,
/// disabled or on an inactive object.
RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
/// Stops a routine; true when it was running.
bool StopRoutine(RoutineHandle handle);
void StopAllRoutines(Behaviour* owner);
bool IsRoutineRunning(RoutineHandle handle);

/// The runner behind the functions above; the frame loop calls its passes.
class Routines final : private IWorldObserver {
public:
    static Routines& Get();

    RoutineHandle Start(Behaviour* owner, Routine routine);
    bool Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour* owner);
    /// Stops every routine (tests, shutdown).
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return running_; }
    size_t RunningCountOf(const Behaviour* owner) const;

    // --- The loop's passes ----------------------------------------------------
    void RunFixedPass();
    void RunUpdatePass();
    void RunEndOfFramePass();

private:
    friend class RoutineWait;
    Routines();
    void OnBehaviourDisabled(Behaviour& b) override;
    void OnDestroyMarked(Object& o) override;

    struct Record {
        uint64_t id = 0;
        std::coroutine_handle<Routine::promise_type> handle;
        Behaviour* owner = nullptr;  // only read after ownerHandle resolves
        ObjectHandle ownerHandle;
        uint64_t ownerId = 0;
        WaitKind kind = WaitKind::NextFrame;
        bool waiting = false;       // a wait is registered
        bool resuming = false;      // its code is on the stack now
        bool stopRequested = false;
        double due = 0;
        uint64_t frame = 0;         // frame count when the wait began
        uint64_t fixedStep = 0;     // fixed step count when the wait began
        uint64_t serial = 0;        // pass serial when the wait began
        const std::function<bool()>* predicate = nullptr;
    };

    void Suspend(uint64_t id, WaitKind kind, double seconds, const std::function<bool()>* predicate);
    Record* FindRecord(uint64_t id);
    const Record* FindRecord(uint64_t id) const;
    size_t IndexOf(uint64_t id) const;
    void Resume(size_t index);
    void Finish(size_t index);
    bool Ready(const Record& r, WaitKind passKind) const;
    void RunPass(WaitKind passKind);
    void CompactIfIdle();

    std::vector<Record> records_;   // start order (ids ascending); finished ones are holes until compacted
    std::unordered_map<uint64_t, int> perOwner_;   // owner instance id -> running routines
    uint64_t nextId_ = 1;
    size_t running_ = 0;
    size_t holes_ = 0;
    int depth_ = 0;                 // resumes and passes on the stack
    uint64_t updateSerial_ = 0;
    uint64_t endOfFrameSerial_ = 0;
};

} // namespace Engine
