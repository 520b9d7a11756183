/*
 * Advances tweens over time and gives callers handles to control them. The manager owns the
 * top-level tweens; its Update moves the playing ones through GotoTime, which turns an absolute
 * time into a loop and a position, fires callbacks and calls the tween's own ApplyLoop. A sequence
 * owns its children and drives them through the same GotoTime. Handles hold just an id and look
 * the tween up on each call, so they do nothing once it is dead. Callbacks may kill tweens at any
 * point, so a kill only marks a tween, and its memory is freed once no Scope is open.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/platform/NameTables.h"
#include "engine/platform/Random.h"
#include "engine/tween/TweenManager.h"

namespace Engine {

// --- Name tables ---------------------------------------------------------------------

namespace {
// The order of both tables must match their enums, as names are found by position.
constexpr const char* kLoopTypeNames[] = {"Restart", "Yoyo", "Incremental"};
constexpr const char* kRotateModeNames[] = {"Fast", "FastBeyond360"};

// A jump over more loop ends than this in one step (a huge frame on a very short
// endless loop) skips the per-loop callbacks in between instead of spinning.
constexpr int kMaxLoopEndsPerStep = 1000;
} // namespace

const char* LoopTypeName(LoopType type) { return NameIn(kLoopTypeNames, type); }
bool LoopTypeFromName(std::string_view name, LoopType& out) {
    return ValueIn(kLoopTypeNames, name, out);
}
const char* RotateModeName(RotateMode mode) { return NameIn(kRotateModeNames, mode); }
bool RotateModeFromName(std::string_view name, RotateMode& out) {
    return ValueIn(kRotateModeNames, name, out);
}

// --- The shared timeline ----------------------------------------------------------------

bool TweenCore::TargetAlive() const { return !hasTarget || ResolveHandle(target) != nullptr; }

// The delay counts once, not per loop: delay 1, duration 2 and 3 loops give 7. The infinite result
// for endless tweens is why they are kept out of sequences.
double TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + duration * std::max(loops, 1);
}

float TweenCore::EasedProgress(double pos, bool backward) const {
    double p = duration > 0 ? pos / duration : 1.0;
    // Mirroring the position before easing makes a yoyo's way back retrace the same curve in
    // reverse.
    if (backward) p = 1.0 - p;
    Ease e = ease;
    // A sequence without an ease runs linearly, so its children keep their own timing. Other
    // tweens ask for the manager's default on each call, so changing it also affects running ones.
    if (e == Ease::Unset) e = IsSequence() ? Ease::Linear : TweenManager::Get().DefaultEase();
    return EvaluateEase(e, static_cast<float>(p), overshoot, period);
}

// Jumps to an absolute time, delay included, in either direction. With delay 1, duration 2 and 3
// loops, t = 4.5 gives inner 3.5, so loop 1 at position 1.5. After each step that can run user
// code `killed` is tested again, since a callback may kill this very tween.
void TweenCore::GotoTime(double t, bool callbacks) {
    if (killed) return;
    const int loopCount = loops < 0 ? -1 : std::max(loops, 1);
    const double full = FullDuration();
    t = std::max(t, 0.0);
    if (loopCount >= 0) t = std::min(t, full);
    time = t;

    if (t < delay) {
        // Inside the delay: untouched, or back at the start when rewound into it.
        if (started) {
            ApplyLoop(0, 0.0, false, false);
            appliedLoop = 0;
        }
        complete = false;
        completedLoops = 0;
        return;
    }
    if (!started) {
        // Startup waits until the delay has passed, so the start value is the one the object has
        // then, not the one at creation. `started` is not cleared here on a rewind, so a replay
        // reuses that value.
        started = true;
        Startup();
        if (callbacks && onStart) onStart();
        if (killed) return;
    }

    const double inner = t - delay;
    int loop;
    double pos;
    bool atEnd;
    // Handled apart so that nothing is divided by a zero duration; the last loop is applied
    // directly.
    if (duration <= 0) {
        // A zero-length tween (or interval) is done the moment it starts.
        loop = loopCount < 0 ? 0 : loopCount - 1;
        pos = 0;
        atEnd = true;
    } else {
        double l = std::floor(inner / duration);
        // Keeps the cast to int within range and leaves room for adding 1 to a loop index.
        if (l > static_cast<double>(std::numeric_limits<int>::max() - 1)) l = std::numeric_limits<int>::max() - 1;
        loop = static_cast<int>(l);
        pos = inner - l * duration;
        atEnd = loopCount >= 0 && t >= full;
        // At the exact end the division points one loop too far. With duration 2 and 3 loops,
        // inner 6 gives loop 3 at position 0, which becomes loop 2 at position 2, so the tween
        // rests on its end value and not on its start.
        if (loopCount >= 0 && loop >= loopCount) {
            loop = loopCount - 1;
            pos = duration;
        }
    }
    auto backwardIn = [&](int l) { return loopType == LoopType::Yoyo && (l % 2) == 1; };

    // Ends of the loops passed on the way (forwards only).
    if (loop > std::max(appliedLoop, 0)) {
        // Going from loop 0 to loop 3 in one step applies the ends of loops 0, 1 and 2 first, so a
        // sequence's children and callbacks are not skipped.
        int first = std::max(appliedLoop, 0);
        // Keeps only the end of the loop just before the target; completedLoops still comes out
        // right, as it is set from the loop index.
        if (loop - first > kMaxLoopEndsPerStep) first = loop - 1;
        for (int l = first; l < loop; ++l) {
            ApplyLoop(l, duration, backwardIn(l), callbacks);
            if (killed) return;
            completedLoops = std::max(completedLoops, l + 1);
            if (callbacks && onStepComplete) onStepComplete();
            if (killed) return;
        }
    } else if (loop < appliedLoop) {
        completedLoops = loop;
    }
    ApplyLoop(loop, pos, backwardIn(loop), callbacks);
    appliedLoop = loop;
    if (killed) return;
    if (callbacks && onUpdate) onUpdate();
    if (killed) return;

    // The last loop's end is reported here, since the pass above stops before the current loop.
    // `complete` acts as a latch: onComplete fires once and can fire again only after the tween
    // has moved off its end.
    if (atEnd) {
        if (!complete) {
            complete = true;
            completedLoops = loopCount;
            if (callbacks && onStepComplete) onStepComplete();
            if (killed) return;
            if (callbacks && onComplete) onComplete();
        }
    } else {
        complete = false;
    }
}

// --- Rotation -----------------------------------------------------------------------------

void RotationTweener::Startup() {
    // MakeFrom has already fixed both ends, and reading the getter again would replace them.
    if (isFrom) return;
    start = getter();
    startEuler = ToEulerDegrees(start);
    if (byQuat) {
        end = relative ? start * givenQuat : givenQuat;
    } else if (relative) {
        end = start * EulerDegrees(givenEuler);
    } else {
        end = EulerDegrees(givenEuler);
        // Set only for an absolute Euler target, the one case in which ApplyLoop reads it here.
        endEuler = givenEuler;
    }
}

// Swaps the roles: the current rotation becomes the end and the given one the start. The object
// jumps to that start at once, even if a delay is still to come.
void RotationTweener::MakeFrom() {
    end = getter();
    endEuler = ToEulerDegrees(end);
    if (byQuat) start = relative ? end * givenQuat : givenQuat;
    else if (relative) start = end * EulerDegrees(givenEuler);
    else start = EulerDegrees(givenEuler);
    // The given angles are kept as they are where possible, because a trip through a quaternion
    // would lose full turns such as 720 degrees.
    startEuler = byQuat || relative ? ToEulerDegrees(start) : givenEuler;
    setter(start);
}

void RotationTweener::ApplyLoop(int loop, double pos, bool backward, bool) {
    float e = EasedProgress(pos, backward);
    // An incremental tween adds whole loops to the eased part: halfway through loop 2 with a
    // linear ease, k is 2.5.
    float k = loopType == LoopType::Incremental ? static_cast<float>(loop) + e : e;
    // For a from-tween the offset shrinks instead, from the whole angle at k = 0 to none at k = 1,
    // where the object is back at `end`.
    if (relative && !byQuat) {
        // Offsets about the local axes: 135 degrees about X turns exactly that far.
        setter((isFrom ? end * EulerDegrees(givenEuler * (1.0f - k)) : start * EulerDegrees(givenEuler * k)));
        return;
    }
    // Blends the angles themselves, so going from 0 to 720 makes two full turns; a slerp would see
    // two equal orientations and not move.
    if (mode == RotateMode::FastBeyond360 && !byQuat) {
        setter(EulerDegrees(startEuler + (endEuler - startEuler) * k));
        return;
    }
    glm::quat a = start, b = end;
    if (glm::dot(a, b) < 0.0f) b = -b;   // the short way
    if (loopType == LoopType::Incremental && loop > 0) {
        // `step` is the turn from a to b in a's local frame. Loop 2 starts from a * step * step
        // and blends towards one step more; normalizing removes the rounding drift of the repeated
        // products.
        glm::quat step = glm::inverse(a) * b;
        glm::quat base = a;
        for (int i = 0; i < loop; ++i) base = base * step;
        setter(glm::normalize(glm::slerp(base, base * step, e)));
        return;
    }
    setter(glm::normalize(glm::slerp(a, b, e)));
}

// --- Punch and shake -----------------------------------------------------------------------

void ShakeTweener::Startup() {
    start = getter();
    // Swings per second times length, at least 2: vibrato 10 over 0.5 s gives 5 segments. There is
    // one more offset than segments, and the first and last stay zero, so the motion leaves from
    // and returns to `start`.
    int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * static_cast<float>(duration)));
    offsets.assign(static_cast<size_t>(segments) + 1, glm::vec3(0.0f));
    if (!isShake) {
        // Punch: out along the direction, back past the start by `elasticity`,
        // each swing weaker, home at the end.
        float elasticity = std::clamp(elasticityOrRandomness, 0.0f, 1.0f);
        // With 5 segments and elasticity 0.5 the strength is multiplied by 1, -0.375, 0.5 and
        // -0.125.
        for (int i = 1; i < segments; ++i) {
            float strengthLeft = 1.0f - static_cast<float>(i - 1) / static_cast<float>(segments - 1);
            float sign = (i % 2 == 1) ? 1.0f : -elasticity;
            offsets[static_cast<size_t>(i)] = strength * (strengthLeft * sign);
        }
        return;
    }
    // Shake: each swing heads roughly opposite the last one, turned by up to
    // `randomness` degrees about a random axis.
    RandomSource& rnd = EngineRandom();
    glm::vec3 dir(rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f));
    // A vector this short cannot be normalized reliably, so a fixed direction stands in.
    if (glm::length(dir) < 1e-4f) dir = glm::vec3(1, 0, 0);
    dir = glm::normalize(dir);
    float randomness = std::clamp(elasticityOrRandomness, 0.0f, 180.0f);
    // The random path is drawn once here, so later loops replay the same swings.
    for (int i = 1; i < segments; ++i) {
        if (i > 1) {
            dir = -dir;
            if (randomness > 0) {
                glm::vec3 axis(rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f));
                if (glm::length(axis) > 1e-4f)
                    dir = glm::normalize(AngleAxis(rnd.Range(-randomness, randomness), glm::normalize(axis)) * dir);
            }
        }
        float fade = fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(segments - 1) : 1.0f;
        offsets[static_cast<size_t>(i)] = strength * dir * fade;
    }
}

// Walks the offsets in straight lines. With 5 segments, e = 0.5 gives x = 2.5, halfway between
// offsets 2 and 3. Progress is clamped because back and elastic eases would index outside the
// list, and at e = 1 the index is held at the last segment with f = 1. Startup must have filled
// `offsets` first.
void ShakeTweener::ApplyLoop(int, double pos, bool backward, bool) {
    float e = std::clamp(EasedProgress(pos, backward), 0.0f, 1.0f);
    size_t segments = offsets.size() - 1;
    float x = e * static_cast<float>(segments);
    size_t i = std::min(static_cast<size_t>(x), segments - 1);
    float f = x - static_cast<float>(i);
    setter(start + offsets[i] + (offsets[i + 1] - offsets[i]) * f);
}

// --- Sequences ------------------------------------------------------------------------------

void SequenceCore::Add(double at, std::unique_ptr<TweenCore> tween) {
    tween->parent = this;
    // The child's length, with its delay and loops, is read once here; changing those on the child
    // later does not lengthen the sequence.
    duration = std::max(duration, at + tween->FullDuration());
    children.push_back({at, std::move(tween)});
}

void SequenceCore::AddCallback(double at, std::function<void()> fn) {
    duration = std::max(duration, at);
    callbacks.push_back({at, std::move(fn)});
    // A stable sort keeps callbacks set for the same time in the order they were added; ApplyLoop
    // fires them in list order.
    std::stable_sort(callbacks.begin(), callbacks.end(), [](const Callback& a, const Callback& b) { return a.at < b.at; });
}

void SequenceCore::Prepend(double seconds) {
    for (auto& c : children) c.start += seconds;
    for (auto& c : callbacks) c.at += seconds;
    // Moved along with the children so that a later Join still lines up with the last appended
    // tween.
    lastAppendStart += seconds;
    duration += seconds;
}

void SequenceCore::ApplyLoop(int loop, double pos, bool backward, bool fire) {
    // T is the eased time inside the sequence, so an ease on the sequence speeds up or slows down
    // its children as a whole.
    double T = duration > 0 ? duration * EasedProgress(pos, backward) : 0.0;
    if (loop != lastLoop) {
        // A yoyo skips this, as its children simply run back from where they are. Rewinding newest
        // first lets the oldest of several tweens on one value write last, which restores the
        // value from before the sequence.
        if (lastLoop >= 0 && loopType != LoopType::Yoyo && loop > lastLoop) {
            // A restarting loop: everything back to its start, newest first.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (!it->tween->killed && it->tween->started && it->tween->TargetAlive()) it->tween->GotoTime(0, false);
            // Puts the last position before 0, so that callbacks set at time 0 fire again in the
            // new loop.
            lastT = -1;
        }
        lastLoop = loop;
    }
    const double prev = lastT;
    const bool forward = T >= prev;

    auto step = [&](Child& c) {
        TweenCore* t = c.tween.get();
        if (t->killed) return;
        if (!t->TargetAlive()) {   // its object is gone: drop it quietly
            t->killed = true;
            return;
        }
        double local = T - c.start;
        // A child whose turn has not come is left alone, so it does not read its start value
        // early; one that had started is taken back to its beginning.
        if (local < 0) {
            if (!t->started) return;
            local = 0;
        }
        local = std::min(local, t->FullDuration());
        // Without this a finished child would write its end value and fire onUpdate on each step,
        // overriding later children on the same value.
        if (t->started && t->appliedLoop >= 0 && t->time == local) return;
        t->GotoTime(local, fire);
    };
    if (forward) {
        for (size_t i = 0; i < children.size() && !killed; ++i) step(children[i]);
    } else {
        // Backwards the children are undone in reverse order, as with the restart above.
        for (size_t i = children.size(); i-- > 0 && !killed;) step(children[i]);
    }
    if (killed) return;

    // Callbacks run after the children, so they see the objects already placed for time T.
    if (fire) {
        if (forward) {
            // The range leaves out `prev` and takes in T, so a callback at 2 fires on the step
            // from 1 to 2 and not again on the step from 2 to 3. The backward range likewise
            // leaves out the point it came from.
            for (size_t i = 0; i < callbacks.size() && !killed; ++i)
                if (callbacks[i].at > prev && callbacks[i].at <= T && callbacks[i].fn) callbacks[i].fn();
        } else {
            for (size_t i = callbacks.size(); i-- > 0 && !killed;)
                if (callbacks[i].at >= T && callbacks[i].at < prev && callbacks[i].fn) callbacks[i].fn();
        }
    }
    lastT = T;
}

// --- Manager ----------------------------------------------------------------------------------

TweenManager& TweenManager::Get() {
    static TweenManager* manager = [] {
        auto* m = new TweenManager();   // never destroyed: tweens may be touched during static teardown
        Systems::Register(m, 0);
        return m;
    }();
    return *manager;
}

TweenManager::Scope::~Scope() {
    TweenManager& m = TweenManager::Get();
    // Only the outermost Scope frees killed tweens; an inner one could destroy a tween whose
    // GotoTime is still running further up the stack.
    if (--m.depth_ == 0 && m.dirty_) m.Compact();
}

TweenHandle TweenManager::Add(std::unique_ptr<TweenCore> tween) {
    // Ids count up and are not handed out again, so an old handle cannot reach a newer tween.
    tween->id = nextId_++;
    byId_[tween->id] = tween.get();
    TweenHandle h(tween->id);
    active_.push_back(std::move(tween));
    return h;
}

TweenCore* TweenManager::Find(uint64_t id) const {
    if (!id) return nullptr;
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Takes the tween and, for a sequence, its whole tree out of the lookup, so their handles go dead
// at once while the objects stay in memory. The children's onKill is not called.
void TweenManager::Forget(TweenCore* tween) {
    tween->killed = true;
    byId_.erase(tween->id);
    if (auto* seq = dynamic_cast<SequenceCore*>(tween))
        for (auto& c : seq->children) Forget(c.tween.get());
}

void TweenManager::KillCore(TweenCore* tween, bool callOnKill) {
    if (!tween || tween->killed) return;
    // Done before onKill runs, so the callback already sees a dead handle and killing again from
    // inside it does nothing.
    Forget(tween);
    dirty_ = true;
    if (callOnKill && tween->onKill) {
        // Keeps the tween, and with it the running callback, in memory until onKill returns.
        Scope scope;
        tween->onKill();
    } else if (depth_ == 0) {
        Compact();
    }
}

// Hands over ownership and leaves an empty slot in active_, which is why the loops over it test
// for null. The byId_ entry stays, so the child's handle keeps working inside its sequence.
std::unique_ptr<TweenCore> TweenManager::Detach(TweenCore* tween) {
    for (auto& p : active_)
        if (p.get() == tween) {
            dirty_ = true;
            return std::move(p);
        }
    return nullptr;
}

void TweenManager::Compact() {
    dirty_ = false;
    // Nested tweens that were killed stay inside their sequence (which skips them).
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& p) { return !p || p->killed; }),
                  active_.end());
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
    Scope scope;
    // The count is fixed up front, so tweens added by callbacks first run on the next Update.
    // Indexing survives the list growing, and the open Scope keeps it from being compacted
    // meanwhile.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = active_[i].get();
        if (!t || t->killed) continue;
        if (!t->TargetAlive()) {   // the object went away: stop without a word
            KillCore(t, false);
            continue;
        }
        if (!t->playing) continue;
        t->GotoTime(t->time + (t->unscaled ? unscaledDeltaTime : deltaTime), true);
        if (t->killed) continue;
        // A finished tween without autoKill stays in the list, stopped, so that it can be
        // restarted.
        if (t->complete) {
            t->playing = false;
            if (t->autoKill) KillCore(t, true);
        }
    }
}

void TweenManager::KillAll(bool complete) {
    Scope scope;
    // Ids are gathered first because callbacks may add or kill tweens during the second loop.
    std::vector<uint64_t> ids;
    for (auto& p : active_)
        if (p && !p->killed) ids.push_back(p->id);
    for (uint64_t id : ids)
        if (TweenCore* t = Find(id)) {
            if (complete) TweenHandle(id).Complete();
            // Looked up again, as Complete may already have killed it through autoKill.
            if ((t = Find(id))) KillCore(t, true);
        }
}

// Runs f on the live top-level tweens of a target and returns how many it reached. Working from a
// list of ids lets f kill tweens freely; one killed by an earlier call is skipped and not counted.
// Tweens nested in a sequence are not matched, as the sequence owns them.
template <class F>
int TweenManager::ForTarget(const Object* target, F&& f) {
    if (!target) return 0;
    Scope scope;
    ObjectHandle h = target->Handle();
    std::vector<uint64_t> ids;
    for (auto& p : active_)
        if (p && !p->killed && p->hasTarget && p->target == h) ids.push_back(p->id);
    int n = 0;
    for (uint64_t id : ids)
        if (Find(id)) {
            f(TweenHandle(id));
            ++n;
        }
    return n;
}

int TweenManager::Kill(const Object* target, bool complete) {
    return ForTarget(target, [&](TweenHandle h) { h.Kill(complete); });
}

int TweenManager::Kill(const std::string& id, bool complete) {
    Scope scope;
    std::vector<uint64_t> ids;
    for (auto& p : active_)
        if (p && !p->killed && p->stringId == id) ids.push_back(p->id);
    int n = 0;
    for (uint64_t i : ids)
        if (Find(i)) {
            TweenHandle(i).Kill(complete);
            ++n;
        }
    return n;
}

int TweenManager::Complete(const Object* target) { return ForTarget(target, [](TweenHandle h) { h.Complete(); }); }
int TweenManager::Pause(const Object* target) { return ForTarget(target, [](TweenHandle h) { h.Pause(); }); }
int TweenManager::Play(const Object* target) { return ForTarget(target, [](TweenHandle h) { h.Play(); }); }
int TweenManager::TogglePause(const Object* target) { return ForTarget(target, [](TweenHandle h) { h.TogglePause(); }); }

// Paused and finished tweens count too, unless playingOnly is set.
bool TweenManager::IsTweening(const Object* target, bool playingOnly) const {
    if (!target) return false;
    ObjectHandle h = target->Handle();
    for (auto& p : active_)
        if (p && !p->killed && p->hasTarget && p->target == h && (!playingOnly || (p->playing && !p->complete)))
            return true;
    return false;
}

// A sequence counts as one, whatever it holds.
size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (auto& p : active_)
        if (p && !p->killed) ++n;
    return n;
}

size_t TweenManager::PlayingCount() const {
    size_t n = 0;
    for (auto& p : active_)
        if (p && !p->killed && p->playing && !p->complete) ++n;
    return n;
}

// Drops everything silently, without onKill. Inside an open Scope the memory is freed when the
// outermost one closes.
void TweenManager::Reset() {
    for (auto& p : active_)
        if (p && !p->killed) Forget(p.get());
    dirty_ = true;
    if (depth_ == 0) Compact();
    defaultEase_ = Ease::OutQuad;
}

// --- Handles ----------------------------------------------------------------------------------

namespace {
TweenCore* CoreOf(uint64_t id) { return TweenManager::Get().Find(id); }
// A dead handle gives null, so building on it does nothing, while a live tween of another kind is
// a caller's error and throws.
SequenceCore* SequenceOf(uint64_t id, const char* what) {
    auto* s = dynamic_cast<SequenceCore*>(CoreOf(id));
    if (!s && CoreOf(id)) throw std::logic_error(std::string("Tween: ") + what + " needs a sequence");
    return s;
}
// Moves a tween from the manager into a sequence. The checks come before Detach, so a throw leaves
// both tweens as they were.
std::unique_ptr<TweenCore> TakeForSequence(SequenceCore* seq, TweenHandle child) {
    TweenCore* c = CoreOf(child.Id());
    if (!c) return nullptr;   // a dead tween adds nothing
    if (c == seq) throw std::logic_error("Tween: a sequence cannot contain itself");
    if (c->parent) throw std::logic_error("Tween: the tween is already in a sequence");
    if (c->started || c->time > 0) throw std::logic_error("Tween: a tween can join a sequence only before it has started");
    if (c->loops < 0) throw std::logic_error("Tween: a tween that loops forever cannot be nested in a sequence");
    if (seq->started || seq->time > 0) throw std::logic_error("Tween: a sequence cannot change after it has started");
    return TweenManager::Get().Detach(c);
}
} // namespace

bool TweenHandle::IsActive() const { return CoreOf(id_) != nullptr; }
bool TweenHandle::IsPlaying() const {
    TweenCore* c = CoreOf(id_);
    return c && c->playing && !c->complete;
}
bool TweenHandle::IsComplete() const {
    TweenCore* c = CoreOf(id_);
    return c && c->complete;
}
bool TweenHandle::IsSequence() const {
    TweenCore* c = CoreOf(id_);
    return c && c->IsSequence();
}

// Runs the body only for a live tween and returns the handle for chaining. Commas in the body must
// sit inside parentheses, or the preprocessor splits it into several arguments.
#define WITH_CORE(body)              \
    if (TweenCore* c = CoreOf(id_)) { \
        body;                        \
    }                                \
    return *this

TweenHandle& TweenHandle::SetEase(Ease ease) { WITH_CORE(c->ease = ease); }
TweenHandle& TweenHandle::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    WITH_CORE(c->ease = ease; c->overshoot = overshootOrAmplitude; c->period = period);
}
TweenHandle& TweenHandle::SetDelay(double seconds) { WITH_CORE(c->delay = std::max(0.0, seconds)); }
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    // Stored loops are either -1 for endless or at least 1; a count of 0 becomes 1.
    WITH_CORE(if (c->parent && loops < 0) throw std::logic_error("Tween: a tween that loops forever cannot be nested in a sequence");
              c->loops = loops < 0 ? -1 : std::max(loops, 1); c->loopType = type);
}
TweenHandle& TweenHandle::SetRelative(bool relative) { WITH_CORE(c->relative = relative); }
TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) { WITH_CORE(c->unscaled = unscaled); }
TweenHandle& TweenHandle::SetAutoKill(bool autoKill) { WITH_CORE(c->autoKill = autoKill); }
TweenHandle& TweenHandle::SetId(std::string id) { WITH_CORE(c->stringId = std::move(id)); }
TweenHandle& TweenHandle::SetTarget(const Object* target) {
    // A null target unties the tween from any object, so TargetAlive then holds for good.
    WITH_CORE(c->hasTarget = target != nullptr; c->target = target ? target->Handle() : ObjectHandle{});
}
TweenHandle& TweenHandle::From() {
    // Works once, and only before the start. MakeFrom reads the settings right away, so
    // SetRelative belongs before this call.
    WITH_CORE(if (!c->started && !c->isFrom && !c->IsSequence()) {
        c->isFrom = true;
        if (c->TargetAlive()) c->MakeFrom();
    });
}
TweenHandle& TweenHandle::OnStart(std::function<void()> f) { WITH_CORE(c->onStart = std::move(f)); }
TweenHandle& TweenHandle::OnUpdate(std::function<void()> f) { WITH_CORE(c->onUpdate = std::move(f)); }
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> f) { WITH_CORE(c->onStepComplete = std::move(f)); }
TweenHandle& TweenHandle::OnComplete(std::function<void()> f) { WITH_CORE(c->onComplete = std::move(f)); }
TweenHandle& TweenHandle::OnKill(std::function<void()> f) { WITH_CORE(c->onKill = std::move(f)); }

TweenHandle& TweenHandle::Append(TweenHandle tween) {
    if (SequenceCore* s = SequenceOf(id_, "Append"))
        if (auto child = TakeForSequence(s, tween)) {
            // The new tween starts at the current end. After appending 2 s and then 1 s, the
            // second starts at 2, and a Join now would start at 2 as well.
            double at = s->duration;
            s->lastAppendStart = at;
            s->Add(at, std::move(child));
        }
    return *this;
}
TweenHandle& TweenHandle::Join(TweenHandle tween) {
    if (SequenceCore* s = SequenceOf(id_, "Join"))
        if (auto child = TakeForSequence(s, tween)) s->Add(s->lastAppendStart, std::move(child));
    return *this;
}
TweenHandle& TweenHandle::Insert(double at, TweenHandle tween) {
    // Leaves lastAppendStart alone, so a following Join still pairs with the last appended tween.
    if (SequenceCore* s = SequenceOf(id_, "Insert"))
        if (auto child = TakeForSequence(s, tween)) s->Add(std::max(0.0, at), std::move(child));
    return *this;
}
TweenHandle& TweenHandle::AppendInterval(double seconds) {
    // The gap is nothing but extra length: the next Append starts after it.
    if (SequenceCore* s = SequenceOf(id_, "AppendInterval")) s->duration += std::max(0.0, seconds);
    return *this;
}
TweenHandle& TweenHandle::PrependInterval(double seconds) {
    if (SequenceCore* s = SequenceOf(id_, "PrependInterval")) s->Prepend(std::max(0.0, seconds));
    return *this;
}
TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
    if (SequenceCore* s = SequenceOf(id_, "AppendCallback")) s->AddCallback(s->duration, std::move(callback));
    return *this;
}
TweenHandle& TweenHandle::InsertCallback(double at, std::function<void()> callback) {
    if (SequenceCore* s = SequenceOf(id_, "InsertCallback")) s->AddCallback(std::max(0.0, at), std::move(callback));
    return *this;
}

// A finished tween does not resume this way; Restart or Rewind must clear `complete` first.
TweenHandle& TweenHandle::Play() { WITH_CORE(if (!c->complete) c->playing = true); }
TweenHandle& TweenHandle::Pause() { WITH_CORE(c->playing = false); }
TweenHandle& TweenHandle::TogglePause() { WITH_CORE(if (!c->complete) c->playing = !c->playing); }

#undef WITH_CORE

void TweenHandle::Kill(bool complete) {
    TweenManager::Scope scope;
    if (complete) Complete();
    if (TweenCore* c = CoreOf(id_)) TweenManager::Get().KillCore(c, true);
}

void TweenHandle::Complete() {
    TweenManager::Scope scope;
    TweenCore* c = CoreOf(id_);
    // An endless tween has no end to jump to, so it is left as it is.
    if (!c || c->loops < 0 || c->complete) return;
    if (!c->TargetAlive()) {
        TweenManager::Get().KillCore(c, false);
        return;
    }
    c->GotoTime(c->FullDuration(), true);
    // Looked up again because the callbacks may have killed it. A nested tween is not auto-killed,
    // since its sequence may still play it again.
    if ((c = CoreOf(id_)) && c->complete) {
        c->playing = false;
        if (c->autoKill && !c->parent) TweenManager::Get().KillCore(c, true);
    }
}

void TweenHandle::Restart(bool includeDelay) {
    TweenManager::Scope scope;
    TweenCore* c = CoreOf(id_);
    if (!c || !c->TargetAlive()) return;
    // Rewinds without callbacks. The tween remains started, so it keeps its captured start value
    // and does not fire onStart again.
    if (c->started) c->GotoTime(0, false);
    if (!includeDelay && c->delay > 0) c->GotoTime(c->delay, false);
    // Cleared after the jumps, because a zero-length tween is marked complete by GotoTime itself.
    c->complete = false;
    c->completedLoops = 0;
    c->playing = true;
}

void TweenHandle::Rewind() {
    TweenManager::Scope scope;
    TweenCore* c = CoreOf(id_);
    if (!c || !c->TargetAlive()) return;
    if (c->started) c->GotoTime(0, false);
    // Also covers a tween still in its first delay, which has time on the clock but was not
    // started.
    c->time = 0;
    c->complete = false;
    c->completedLoops = 0;
    c->playing = false;
}

void TweenHandle::Goto(double seconds, bool andPlay) {
    TweenManager::Scope scope;
    TweenCore* c = CoreOf(id_);
    if (!c || !c->TargetAlive()) return;
    // The time includes the delay. No callbacks fire on the way, though landing on the end of an
    // auto-kill tween still runs onKill.
    c->GotoTime(seconds, false);
    c->playing = andPlay && !c->complete;
    if (c->complete && c->autoKill && !c->parent) TweenManager::Get().KillCore(c, true);
}

// The delay is left out, and -1 stands for endless.
double TweenHandle::Duration(bool includeLoops) const {
    TweenCore* c = CoreOf(id_);
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    return c->loops < 0 ? -1 : c->duration * std::max(c->loops, 1);
}
double TweenHandle::Elapsed(bool includeLoops) const {
    TweenCore* c = CoreOf(id_);
    if (!c) return 0;
    double e = std::max(0.0, c->time - c->delay);
    if (includeLoops || c->duration <= 0) return e;
    // At the end the remainder would be 0, so a finished tween reports a whole loop.
    return c->complete ? c->duration : std::fmod(e, c->duration);
}
float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    double d = Duration(includeLoops);
    // An endless tween has no total, so this falls back to the current loop: duration 2 and 5 s
    // elapsed give 0.5.
    if (d < 0) d = Duration(false), includeLoops = false;
    if (d <= 0) return IsComplete() ? 1.0f : 0.0f;
    return static_cast<float>(std::clamp(Elapsed(includeLoops) / d, 0.0, 1.0));
}
int TweenHandle::CompletedLoops() const {
    TweenCore* c = CoreOf(id_);
    return c ? c->completedLoops : 0;
}
int TweenHandle::Loops() const {
    TweenCore* c = CoreOf(id_);
    return c ? c->loops : 0;
}
double TweenHandle::Delay() const {
    TweenCore* c = CoreOf(id_);
    return c ? c->delay : 0;
}

} // namespace Engine
