/*
 * Runs coroutines that belong to behaviours. Start takes over the coroutine frame, stores it in
 * records_ and runs it to its first wait; each co_await on a RoutineWait notes in the record what
 * it waits for, and the fixed, update and end-of-frame passes resume the records that are ready.
 * Finished routines leave holes in records_, which are removed only when no pass or routine is
 * running, because running code holds indices into it. Disabling or destroying the owner stops its
 * routines.
 */
#include "engine/time/Routine.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

constexpr const char* kWaitKindNames[] = {"Seconds", "RealSeconds", "NextFrame", "FixedStep", "EndOfFrame", "Until"};

// The same reach test as the scheduler's: a trillionth of the due time absorbs
// the roundings of the frame times, never a frame.
bool Reached(double clock, double due) { return clock >= due - 1e-12 * std::fabs(due); }

} // namespace

const char* WaitKindName(WaitKind kind) { return NameIn(kWaitKindNames, kind, "unknown"); }

std::optional<WaitKind> WaitKindFromName(std::string_view name) {
    return ValueIn<WaitKind>(kWaitKindNames, name);
}

// --- Routine --------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    // The old frame is destroyed before the new one is taken over; on self-assignment that would
    // destroy the frame being kept.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The promise carries the id that Start gave it, which is how a suspending coroutine finds its
// record.
void RoutineWait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    Routines::Get().Suspend(h.promise().id, kind_, seconds_, predicate_);
}

// --- Free functions ---------------------------------------------------------------

RoutineHandle StartRoutine(Behaviour* owner, Routine routine) { return Routines::Get().Start(owner, std::move(routine)); }
bool StopRoutine(RoutineHandle handle) { return Routines::Get().Stop(handle); }
void StopAllRoutines(Behaviour* owner) { Routines::Get().StopAllOf(owner); }
bool IsRoutineRunning(RoutineHandle handle) { return Routines::Get().IsRunning(handle); }

// --- Runner -------------------------------------------------------------------------

Routines& Routines::Get() {
    // Never destroyed: the world keeps a pointer to it as an observer.
    static Routines* runner = new Routines();
    return *runner;
}

Routines::Routines() { World::Get().AddObserver(this); }

// Binary search, so records_ must stay sorted by id. It does because ids only grow, new records go
// at the end and compaction keeps the order. Holes keep their id and are found too, so callers
// must check the handle.
size_t Routines::IndexOf(uint64_t id) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), id,
                               [](const Record& r, uint64_t v) { return r.id < v; });
    return it != records_.end() && it->id == id ? static_cast<size_t>(it - records_.begin()) : SIZE_MAX;
}

Routines::Record* Routines::FindRecord(uint64_t id) {
    size_t i = IndexOf(id);
    return i == SIZE_MAX || !records_[i].handle ? nullptr : &records_[i];
}

const Routines::Record* Routines::FindRecord(uint64_t id) const {
    return const_cast<Routines*>(this)->FindRecord(id);
}

RoutineHandle Routines::Start(Behaviour* owner, Routine routine) {
    if (routine.IsEmpty()) return {};
    if (!owner) {
        LogWarning("Routines: a routine needs a behaviour to own it; not started");
        return {};
    }
    GameObject* go = owner->gameObject();
    if (owner->IsDestroyed() || !go || !owner->enabled() || !go->activeInHierarchy()) {
        LogWarning("Routines: cannot start a routine on '" + owner->GetName() +
                   "': the behaviour is disabled, inactive or destroyed");
        return {};   // `routine` destroys the frame unrun
    }
    Record r;
    r.id = nextId_++;
    r.handle = routine.handle_;
    // The frame now belongs to the record; left in place, the handle would be destroyed with
    // `routine` as well. The id must be in the promise before Resume, since the first co_await
    // looks it up.
    routine.handle_ = {};
    r.handle.promise().id = r.id;
    r.owner = owner;
    r.ownerHandle = owner->Handle();
    r.ownerId = owner->GetInstanceID();
    records_.push_back(r);
    ++running_;
    ++perOwner_[r.ownerId];
    // The routine runs up to its first wait before Start returns, so it may already be finished
    // when the caller gets the handle. An exception it throws on the way reaches the caller.
    Resume(records_.size() - 1);
    return RoutineHandle{r.id};
}

// Records when the wait began and when it is due: 2.5 seconds asked at frame time 10 is due at
// 12.5. The predicate is kept as a pointer, so the function must live as long as the wait.
void Routines::Suspend(uint64_t id, WaitKind kind, double seconds, const std::function<bool()>* predicate) {
    Record* r = FindRecord(id);
    if (!r) return;
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    r->kind = kind;
    r->waiting = true;
    r->frame = Time::frameCount();
    r->fixedStep = Time::fixedStepCount();
    r->predicate = predicate;
    switch (kind) {
        case WaitKind::Seconds: r->due = Time::frameTime() + seconds; break;
        case WaitKind::RealSeconds: r->due = Time::unscaledTime() + seconds; break;
        // Counts passes, not frames: a wait begun before this frame's end-of-frame pass resumes in
        // it, while one begun during that pass waits for the next.
        case WaitKind::EndOfFrame: r->serial = endOfFrameSerial_; break;
        default: r->serial = updateSerial_; break;
    }
}

// Works by index because resuming may grow records_ and move its elements. The raised depth_ holds
// off compaction, so the index still fits afterwards.
void Routines::Resume(size_t index) {
    auto h = records_[index].handle;
    records_[index].waiting = false;
    records_[index].resuming = true;
    ++depth_;
    h.resume();   // may start routines (records_ grows) or stop this one
    --depth_;
    Record& r = records_[index];
    r.resuming = false;
    if (h.done() || r.stopRequested) {
        // The exception lives in the coroutine's promise, so it is copied out before Finish
        // destroys the frame, and rethrown only when the record is in order.
        std::exception_ptr error = h.promise().exception;
        Finish(index);
        if (error) std::rethrow_exception(error);
    }
}

// Empties the record and corrects the counts before destroying the frame, because destructors of
// the routine's locals may call back into this class. The record stays as a hole, and a second
// call does nothing.
void Routines::Finish(size_t index) {
    Record& r = records_[index];
    if (!r.handle) return;
    auto h = r.handle;
    r.handle = {};
    r.waiting = false;
    --running_;
    ++holes_;
    auto it = perOwner_.find(r.ownerId);
    if (it != perOwner_.end() && --it->second <= 0) perOwner_.erase(it);
    h.destroy();
}

bool Routines::Stop(RoutineHandle handle) {
    size_t i = IndexOf(handle.id);
    if (i == SIZE_MAX || !records_[i].handle || records_[i].stopRequested) return false;
    // A coroutine must not be destroyed while it runs, so it is only marked here and Resume
    // finishes it once control comes back.
    if (records_[i].resuming) {
        records_[i].stopRequested = true;   // finished when it reaches its next co_await
        return true;
    }
    Finish(i);
    CompactIfIdle();
    return true;
}

void Routines::StopAllOf(const Behaviour* owner) {
    // The count per owner spares a scan of all records for behaviours without routines. Owners are
    // matched by instance id, not by address.
    if (!owner || perOwner_.find(owner->GetInstanceID()) == perOwner_.end()) return;
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.handle || r.ownerId != owner->GetInstanceID() || r.stopRequested) continue;
        if (r.resuming) r.stopRequested = true;
        else Finish(i);
    }
    CompactIfIdle();
}

void Routines::StopAll() {
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.handle) continue;
        if (r.resuming) r.stopRequested = true;
        else Finish(i);
    }
    CompactIfIdle();
}

bool Routines::IsRunning(RoutineHandle handle) const {
    const Record* r = FindRecord(handle.id);
    return r && !r->stopRequested;
}

// A routine that was asked to stop while running still counts until it is finished.
size_t Routines::RunningCountOf(const Behaviour* owner) const {
    if (!owner) return 0;
    auto it = perOwner_.find(owner->GetInstanceID());
    return it == perOwner_.end() ? 0 : static_cast<size_t>(it->second);
}

void Routines::OnBehaviourDisabled(Behaviour& b) { StopAllOf(&b); }

void Routines::OnDestroyMarked(Object& o) {
    if (perOwner_.empty()) return;
    if (auto* b = dynamic_cast<Behaviour*>(&o)) StopAllOf(b);
}

// Decides whether a record may go on in the given pass. Timed waits also need a later frame, so a
// wait of 0 seconds resumes on the next frame, not at once. The predicate of Until is called last,
// only in an update pass after the one in which the wait began; a null predicate counts as true.
bool Routines::Ready(const Record& r, WaitKind passKind) const {
    switch (r.kind) {
        case WaitKind::FixedStep: return passKind == WaitKind::FixedStep && Time::fixedStepCount() > r.fixedStep;
        case WaitKind::EndOfFrame: return passKind == WaitKind::EndOfFrame && endOfFrameSerial_ > r.serial;
        default: break;
    }
    if (passKind != WaitKind::NextFrame) return false;   // the rest resume in the update pass
    switch (r.kind) {
        case WaitKind::NextFrame: return Time::frameCount() > r.frame;
        case WaitKind::Seconds: return Time::frameCount() > r.frame && Reached(Time::frameTime(), r.due);
        case WaitKind::RealSeconds: return Time::frameCount() > r.frame && Reached(Time::unscaledTime(), r.due);
        case WaitKind::Until: return updateSerial_ > r.serial && (!r.predicate || (*r.predicate)());
        default: return false;
    }
}

void Routines::RunPass(WaitKind passKind) {
    if (records_.empty()) return;
    ++depth_;
    // Restores depth_ by destructor, so it is also lowered when a routine's exception leaves the
    // pass. The records after that routine are then not visited until a later pass.
    struct Leave {
        Routines* self;
        ~Leave() {
            --self->depth_;
            self->CompactIfIdle();
        }
    } leave{this};
    const size_t n = records_.size();   // routines started during the pass wait for the next
    for (size_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        if (!r.handle || !r.waiting || r.stopRequested) continue;
        // The world tells us when an owner goes; this catches one that went while
        // nobody was listening (and a disabled owner, whatever the cause).
        if (!World::Get().Resolve(r.ownerHandle) || !r.owner->enabled() ||
            !r.owner->gameObject()->activeInHierarchy()) {
            Finish(i);
            continue;
        }
        if (!Ready(r, passKind)) continue;
        // A predicate may have stopped this routine or started others (moving records_).
        const Record& now = records_[i];
        if (now.handle && now.waiting && !now.stopRequested) Resume(i);
    }
}

void Routines::RunFixedPass() { RunPass(WaitKind::FixedStep); }

void Routines::RunUpdatePass() {
    // Raised before the pass, so waits noted earlier are behind it, while those begun during the
    // pass store the new value and are held for the next.
    ++updateSerial_;
    RunPass(WaitKind::NextFrame);
}

void Routines::RunEndOfFramePass() {
    ++endOfFrameSerial_;
    RunPass(WaitKind::EndOfFrame);
}

// Indices are in use while depth_ is above 0, so nothing may move then. Otherwise compaction waits
// for 64 holes or for half the records: 10 holes in 30 records stay, 15 in 30 are removed.
void Routines::CompactIfIdle() {
    if (depth_ > 0 || holes_ == 0) return;
    if (holes_ < 64 && holes_ * 2 < records_.size()) return;
    records_.erase(std::remove_if(records_.begin(), records_.end(), [](const Record& r) { return !r.handle; }),
                   records_.end());
    holes_ = 0;
}

} // namespace Engine
