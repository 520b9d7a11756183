#pragma once
// One-shot delayed calls, run by the frame loop in one of four passes:
//
//   Update       after the behaviours' Update (the default)
//   FixedUpdate  at the start of each fixed step, before the behaviours' FixedUpdate
//   LateUpdate   after the behaviours' LateUpdate
//   SlowUpdate   right after the Update pass, but only every kSlowPassInterval real
//                seconds: for calls that need no better than half a second
//
// A call is counted in scaled game time (stops at time scale 0) or unscaled real
// time. It fires in the first pass of its segment whose clock has reached
// "now + delay" (a call due at 0.2 s fires on the frame that reaches 0.2 s, never
// one before, and at time scale 0 a scaled call waits for ever). A delay of 0 runs
// in the next pass of the segment. Calls that come due in the same pass run in the
// order they were made. A call bound to an owner object is cancelled when the owner
// is destroyed; calls without an owner belong to the scheduler and survive scene loads.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

enum class UpdateSegment { Update = 0, FixedUpdate = 1, LateUpdate = 2, SlowUpdate = 3 };
enum class TimeMode { Scaled = 0, Unscaled = 1 };

const char* UpdateSegmentName(UpdateSegment segment);
std::optional<UpdateSegment> UpdateSegmentFromName(std::string_view name);
const char* TimeModeName(TimeMode mode);
std::optional<TimeMode> TimeModeFromName(std::string_view name);

/// Names a scheduled call; empty when nothing was scheduled. Stale handles are harmless.
struct TimerHandle {
    uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    explicit operator bool() const { return id != 0; }
    bool operator==(const TimerHandle&) const = default;
};

struct CallOptions {
    /// Cancelled when this object or component is destroyed (none: the call is the scheduler's).
    Object* owner = nullptr;
    UpdateSegment segment = UpdateSegment::Update;
    TimeMode timeMode = TimeMode::Scaled;
};

class Scheduler final : private IWorldObserver {
public:
    /// Real seconds between two slow passes.
    static constexpr double kSlowPassInterval = 0.5;

    static Scheduler& Get();

    /// Calls `callback` once after `delaySeconds` (negative counts as 0). An empty
    /// callback, or an owner already destroyed, schedules nothing and returns an
    /// empty handle.
    TimerHandle CallAfter(double delaySeconds, std::function<void()> callback, const CallOptions& options = {});
    /// True when the call was pending and is now cancelled.
    bool Cancel(TimerHandle handle);
    bool IsPending(TimerHandle handle) const;
    /// Cancels every pending call bound to this owner.
    void CancelOwnedBy(const Object* owner);
    /// Cancels every pending call (also the ones due in a pass that is running).
    void CancelAll();
    size_t PendingCount() const { return live_; }

    // --- The loop's passes ----------------------------------------------------
    void RunFixedPass();
    /// The Update pass, then the slow pass when one is due.
    void RunUpdatePass();
    void RunLatePass();

    /// Cancels everything and restarts the slow pass timer (tests, new runs).
    void Reset();

private:
    Scheduler();
    void OnDestroyMarked(Object& o) override;

    struct Entry {
        std::function<void()> callback;
        ObjectHandle owner;
        double due = 0;
        uint64_t seq = 0;
        uint32_t gen = 1;
        UpdateSegment segment = UpdateSegment::Update;
        TimeMode mode = TimeMode::Scaled;
        bool live = false;
    };
    struct HeapItem {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t gen;
    };
    struct Due {
        uint64_t seq;
        uint32_t slot;
        uint32_t gen;
    };

    static double Clock(UpdateSegment segment, TimeMode mode);
    std::vector<HeapItem>& Heap(UpdateSegment segment, TimeMode mode) {
        return heaps_[static_cast<int>(segment) * 2 + static_cast<int>(mode)];
    }
    Entry* Find(TimerHandle handle);
    const Entry* Find(TimerHandle handle) const;
    void Release(uint32_t slot);
    void Unbind(ObjectHandle owner, uint64_t id);
    void RunPass(UpdateSegment segment);
    void Collect(UpdateSegment segment, TimeMode mode);
    void CompactHeaps();

    std::vector<Entry> entries_{Entry{}};   // slot 0 is never used
    std::vector<uint32_t> free_;
    std::vector<HeapItem> heaps_[8];
    std::unordered_map<uint64_t, std::vector<uint64_t>> byOwner_;
    std::vector<Due> batch_;                // reused between passes
    size_t live_ = 0;
    size_t garbage_ = 0;                    // heap items of cancelled calls
    uint64_t nextSeq_ = 1;
    double nextSlowPass_ = kSlowPassInterval;
    int passDepth_ = 0;
};

} // namespace Engine
