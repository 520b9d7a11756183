/*
 * Holds delayed calls in a table of reusable slots, with one heap for each pairing of segment and
 * clock, ordered by due time. CallAfter fills a slot and queues a small heap item. A pass moves
 * the reached items of both its clocks into one batch, sorts that by order of calling and runs it.
 * Cancelling only frees the slot: its heap item stays behind and is recognised later because the
 * slot's generation has moved on. Clocks are read from Time, so a pass sees whatever Time was last
 * advanced to.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

constexpr const char* kSegmentNames[] = {"Update", "FixedUpdate", "LateUpdate", "SlowUpdate"};
constexpr const char* kTimeModeNames[] = {"Scaled", "Unscaled"};

// A clock "has reached" a due time within a trillionth of it: the clocks are
// compensated sums, so this only absorbs the roundings of the frame times
// themselves (0.05 summed four times is not exactly 0.2) and never lets a
// call fire a frame early, even at a time scale of 1/10000.
bool Reached(double clock, double due) { return clock >= due - 1e-12 * std::fabs(due); }

// Reversed on purpose: the std heap functions keep the greatest element in front, so "after" as
// "less" puts the earliest due there. On equal due times the lower seq comes first.
bool HeapAfter(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

// Generation in the high half, slot in the low: slot 5 in generation 2 gives 0x200000005. Slots in
// use start at 1, so a packed call is never 0, the empty handle.
uint64_t Pack(uint32_t slot, uint32_t gen) { return (static_cast<uint64_t>(gen) << 32) | slot; }
uint64_t Pack(ObjectHandle h) { return Pack(h.slot, h.gen); }

} // namespace

const char* UpdateSegmentName(UpdateSegment segment) { return NameIn(kSegmentNames, segment, "unknown"); }

std::optional<UpdateSegment> UpdateSegmentFromName(std::string_view name) {
    return ValueIn<UpdateSegment>(kSegmentNames, name);
}

const char* TimeModeName(TimeMode mode) { return NameIn(kTimeModeNames, mode, "unknown"); }

std::optional<TimeMode> TimeModeFromName(std::string_view name) {
    return ValueIn<TimeMode>(kTimeModeNames, name);
}

Scheduler& Scheduler::Get() {
    // Never destroyed: the world keeps a pointer to it as an observer.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

Scheduler::Scheduler() { World::Get().AddObserver(this); }

// Uses frameTime() rather than time(), whose value switches to the fixed clock during a fixed
// step.
double Scheduler::Clock(UpdateSegment segment, TimeMode mode) {
    if (mode == TimeMode::Unscaled) return Time::unscaledTime();
    return segment == UpdateSegment::FixedUpdate ? Time::fixedTime() : Time::frameTime();
}

TimerHandle Scheduler::CallAfter(double delaySeconds, std::function<void()> callback, const CallOptions& options) {
    if (!callback) return {};
    if (options.owner && options.owner->IsDestroyed()) return {};
    // A NaN due time would compare false with everything and break the heap's order.
    if (std::isnan(delaySeconds)) {
        LogWarning("Scheduler: a delay that is not a number runs as 0");
        delaySeconds = 0;
    }
    if (delaySeconds < 0) delaySeconds = 0;

    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e.callback = std::move(callback);
    e.owner = options.owner ? options.owner->Handle() : ObjectHandle{};
    e.segment = options.segment;
    e.mode = options.timeMode;
    // Fixed-step calls made outside a step count from the frame's time, not from
    // the last step's (which lags it by up to a step): never earlier than asked.
    const double now = e.mode == TimeMode::Scaled && e.segment == UpdateSegment::FixedUpdate
                           ? Time::time()
                           : Clock(e.segment, e.mode);
    // During a fixed step Time::time() is the step's own time: a call made at 1.00 with a delay of
    // 0.04 is due at 1.04, two steps of 0.02 later.
    e.due = now + delaySeconds;   // +inf: waits until cancelled
    e.seq = nextSeq_++;
    e.live = true;
    ++live_;

    auto& heap = Heap(e.segment, e.mode);
    heap.push_back({e.due, e.seq, slot, e.gen});
    std::push_heap(heap.begin(), heap.end(), [](auto& a, auto& b) { return HeapAfter(a, b); });

    const uint64_t id = Pack(slot, e.gen);
    if (e.owner.slot) byOwner_[Pack(e.owner)].push_back(id);
    return TimerHandle{id};
}

// The returned pointer holds only until CallAfter next grows entries_. An empty handle decodes to
// slot 0 and is turned away.
Scheduler::Entry* Scheduler::Find(TimerHandle handle) {
    const uint32_t slot = static_cast<uint32_t>(handle.id);
    const uint32_t gen = static_cast<uint32_t>(handle.id >> 32);
    if (slot == 0 || slot >= entries_.size()) return nullptr;
    Entry& e = entries_[slot];
    return e.live && e.gen == gen ? &e : nullptr;
}

const Scheduler::Entry* Scheduler::Find(TimerHandle handle) const {
    return const_cast<Scheduler*>(this)->Find(handle);
}

bool Scheduler::IsPending(TimerHandle handle) const { return Find(handle) != nullptr; }

// Raising the generation is what makes old handles, heap items and batch entries stale. The owner
// is cleared here, so callers that need it for Unbind must use it first. Accounting for a leftover
// heap item is also up to the caller.
void Scheduler::Release(uint32_t slot) {
    Entry& e = entries_[slot];
    e.live = false;
    e.callback = nullptr;
    e.owner = {};
    ++e.gen;
    if (e.gen == 0) e.gen = 1;
    free_.push_back(slot);
    --live_;
}

void Scheduler::Unbind(ObjectHandle owner, uint64_t id) {
    if (!owner.slot) return;
    auto it = byOwner_.find(Pack(owner));
    if (it == byOwner_.end()) return;
    auto& ids = it->second;
    auto pos = std::find(ids.begin(), ids.end(), id);
    // Swapping with the last id is fine, as run order comes from seq and not from this list.
    if (pos != ids.end()) {
        *pos = ids.back();
        ids.pop_back();
    }
    if (ids.empty()) byOwner_.erase(it);
}

bool Scheduler::Cancel(TimerHandle handle) {
    Entry* e = Find(handle);
    if (!e) return false;
    Unbind(e->owner, handle.id);
    Release(static_cast<uint32_t>(handle.id));
    // May count too many, since a call already in the running batch has no heap item left. That is
    // why Collect checks for 0 before counting down.
    ++garbage_;
    // Rebuilding waits until stale items outnumber live calls by more than 256: with 1000 live
    // calls, at the 1257th. This spreads its cost over many cancels.
    if (garbage_ > live_ + 256) CompactHeaps();
    return true;
}

void Scheduler::CancelOwnedBy(const Object* owner) {
    if (!owner) return;
    auto it = byOwner_.find(Pack(owner->Handle()));
    if (it == byOwner_.end()) return;
    // Taking the whole list out first spares an Unbind, with its search, for each id.
    std::vector<uint64_t> ids = std::move(it->second);
    byOwner_.erase(it);
    for (uint64_t id : ids)
        if (Find(TimerHandle{id})) {
            Release(static_cast<uint32_t>(id));
            ++garbage_;
        }
    if (garbage_ > live_ + 256) CompactHeaps();
}

void Scheduler::OnDestroyMarked(Object& o) {
    if (!byOwner_.empty()) CancelOwnedBy(&o);
}

void Scheduler::CancelAll() {
    // A running batch is left alone; its remaining items no longer match their slots and are
    // skipped.
    for (uint32_t slot = 1; slot < entries_.size(); ++slot)
        if (entries_[slot].live) Release(slot);
    for (auto& heap : heaps_) heap.clear();
    byOwner_.clear();
    garbage_ = 0;
}

void Scheduler::Reset() {
    CancelAll();
    // Counted from unscaled time 0. If that clock already stands at 10, the next update pass runs
    // a slow pass at once and sets the following one to 10.5.
    nextSlowPass_ = kSlowPassInterval;
}

void Scheduler::CompactHeaps() {
    for (auto& heap : heaps_) {
        heap.erase(std::remove_if(heap.begin(), heap.end(),
                                  [this](const HeapItem& h) {
                                      const Entry& e = entries_[h.slot];
                                      return !e.live || e.gen != h.gen;
                                  }),
                   heap.end());
        // Removing items from the middle breaks the heap order, so it is built anew.
        std::make_heap(heap.begin(), heap.end(), [](auto& a, auto& b) { return HeapAfter(a, b); });
    }
    garbage_ = 0;
}

void Scheduler::Collect(UpdateSegment segment, TimeMode mode) {
    auto& heap = Heap(segment, mode);
    const double clock = Clock(segment, mode);
    // An infinite due time turns into NaN inside Reached, which compares false, so such a call
    // never leaves the heap.
    while (!heap.empty() && Reached(clock, heap.front().due)) {
        std::pop_heap(heap.begin(), heap.end(), [](auto& a, auto& b) { return HeapAfter(a, b); });
        HeapItem h = heap.back();
        heap.pop_back();
        const Entry& e = entries_[h.slot];
        if (e.live && e.gen == h.gen) batch_.push_back({h.seq, h.slot, h.gen});
        else if (garbage_ > 0) --garbage_;
    }
}

void Scheduler::RunPass(UpdateSegment segment) {
    // A nested pass would clear batch_ while the outer one is still walking it.
    if (passDepth_ > 0) throw std::logic_error("Scheduler: a pass cannot run inside another pass");
    batch_.clear();
    // Everything due is gathered before any callback runs, so a call made by a callback waits for
    // a later pass, even with delay 0.
    Collect(segment, TimeMode::Scaled);
    Collect(segment, TimeMode::Unscaled);
    if (batch_.empty()) return;
    std::sort(batch_.begin(), batch_.end(), [](const Due& a, const Due& b) { return a.seq < b.seq; });

    ++passDepth_;
    size_t i = 0;
    try {
        for (; i < batch_.size(); ++i) {
            const Due d = batch_[i];
            Entry& e = entries_[d.slot];
            if (!e.live || e.gen != d.gen) continue;   // cancelled by an earlier call of this pass
            const uint64_t id = Pack(d.slot, d.gen);
            const ObjectHandle owner = e.owner;
            // The slot is given up before the call because the callback may schedule more, which
            // can reuse this slot or move entries_ and leave e dangling. It also means a call is
            // no longer pending while it runs, and is not repeated if it throws.
            std::function<void()> callback = std::move(e.callback);
            Unbind(owner, id);
            Release(d.slot);
            // The owner hears of its destruction through the world; this also
            // covers an owner freed while no observer was listening.
            if (owner.slot && !World::Get().Resolve(owner)) continue;
            callback();
        }
    } catch (...) {
        // Keep the calls that did not get their turn: they run in the next pass.
        for (size_t j = i + 1; j < batch_.size(); ++j) {
            const Due d = batch_[j];
            const Entry& e = entries_[d.slot];
            if (!e.live || e.gen != d.gen) continue;
            auto& heap = Heap(e.segment, e.mode);
            // Due time and seq are kept, so these calls hold their place in the order.
            heap.push_back({e.due, e.seq, d.slot, d.gen});
            std::push_heap(heap.begin(), heap.end(), [](auto& a, auto& b) { return HeapAfter(a, b); });
        }
        batch_.clear();
        // Without this, each later pass with calls due would be refused as nested.
        --passDepth_;
        throw;
    }
    batch_.clear();
    --passDepth_;
}

void Scheduler::RunFixedPass() { RunPass(UpdateSegment::FixedUpdate); }

void Scheduler::RunUpdatePass() {
    RunPass(UpdateSegment::Update);
    const double now = Time::unscaledTime();
    if (Reached(now, nextSlowPass_)) {
        // Moved on before the pass runs, so a throwing call does not bring the slow pass back next
        // frame. Due at 1.0 but reached at 3.2, the next would be 1.5, already past, so it becomes
        // 3.7: missed passes are not made up.
        nextSlowPass_ += kSlowPassInterval;
        if (nextSlowPass_ <= now) nextSlowPass_ = now + kSlowPassInterval;   // after a long stall
        RunPass(UpdateSegment::SlowUpdate);
    }
}

void Scheduler::RunLatePass() { RunPass(UpdateSegment::LateUpdate); }

} // namespace Engine
