/*
 * Queues injected touch events and turns them, once per input phase, into finger state and
 * callbacks. Inject checks and queues; OnInput takes the queue, delivers downs at once, folds
 * moves and lifts into the fingers, then sends updates and ups through Notify. fingers_ owns the
 * Finger objects sorted by index and view_ mirrors it with raw pointers, so RebuildView has to
 * follow an insert or erase. Callbacks may subscribe or unsubscribe while Notify runs, which is
 * why removal is deferred.
 */
#include "engine/input/Touch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Finite.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

// Listed in the order of TouchPhase's values, Down = 0 to Up = 3; both name lookups read this one
// table, so a new phase needs its name at the matching place.
constexpr const char* kPhaseNames[] = {"Down", "Moved", "Stationary", "Up"};

// Input runs before everything else of the frame that reads it.
constexpr int kTouchSystemOrder = -1000;

int gScreenWidth = 1080;
int gScreenHeight = 1920;

} // namespace

// --- Screen ------------------------------------------------------------------------

int Screen::width() { return gScreenWidth; }
int Screen::height() { return gScreenHeight; }

void Screen::SetSize(int width, int height) {
    // A refused size leaves the previous width and height in force, so both stay at least 1.
    if (width < 1 || height < 1) {
        LogWarning("Screen: refusing a size of " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    gScreenWidth = width;
    gScreenHeight = height;
}

// --- Names --------------------------------------------------------------------------

const char* TouchPhaseName(TouchPhase phase) { return NameIn(kPhaseNames, phase, "unknown"); }

std::optional<TouchPhase> TouchPhaseFromName(std::string_view name) {
    return ValueIn<TouchPhase>(kPhaseNames, name);
}

// --- Finger --------------------------------------------------------------------------

bool Finger::IsOverInterface() const { return Touch::Get().IsOverInterface(screenPosition); }

glm::vec3 Finger::GetWorldPosition(float depth) const {
    return Touch::Get().ScreenToWorldPoint(screenPosition, depth);
}

// Both points go through the mapping as it is at the time of the call, at the same depth. In a
// Down callback the two screen positions are equal, so the finger has not moved yet.
glm::vec3 Finger::GetWorldDelta(float depth) const {
    const Touch& t = Touch::Get();
    return t.ScreenToWorldPoint(screenPosition, depth) - t.ScreenToWorldPoint(lastScreenPosition, depth);
}

// --- Touch ----------------------------------------------------------------------------

Touch& Touch::Get() {
    // Never destroyed: the systems registry keeps a pointer to it.
    static Touch* touch = [] {
        auto* t = new Touch();
        Systems::Register(t, kTouchSystemOrder);
        return t;
    }();
    return *touch;
}

// All injection ends here, recorded events included, so the queue holds no negative index and no
// position that is not finite. An event without a position skips the second check because its
// position is not used.
void Touch::Inject(EventKind kind, int index, glm::vec2 position, bool hasPosition) {
    if (index < 0) {
        LogWarning("Touch: ignoring an event for finger " + std::to_string(index) + " (fingers count from 0)");
        return;
    }
    if (hasPosition && !IsFinite(position)) {
        LogWarning("Touch: ignoring an event for finger " + std::to_string(index) + " at a position that is not a number");
        return;
    }
    queue_.push_back({kind, index, position, hasPosition});
}

void Touch::InjectDown(int index, glm::vec2 p) { Inject(EventKind::Down, index, p, true); }
void Touch::InjectMove(int index, glm::vec2 p) { Inject(EventKind::Move, index, p, true); }
void Touch::InjectUp(int index, glm::vec2 p) { Inject(EventKind::Up, index, p, true); }
void Touch::InjectUp(int index) { Inject(EventKind::Up, index, glm::vec2(0), false); }

void Touch::InjectRecorded(const Injected& e) {
    const EventKind kind = e.kind == Injected::Kind::Down ? EventKind::Down
                           : e.kind == Injected::Kind::Move ? EventKind::Move
                                                            : EventKind::Up;
    Inject(kind, e.index, e.position, e.hasPosition);
}

// Ids count up from 1, which leaves 0 free to mean "not subscribed" for an empty callback.
int Touch::Subscribe(TouchPhase phase, FingerCallback callback) {
    if (!callback) return 0;
    const int id = nextSubscription_++;
    subscriptions_.push_back({id, phase, std::move(callback)});
    return id;
}

int Touch::SubscribeDown(FingerCallback c) { return Subscribe(TouchPhase::Down, std::move(c)); }
int Touch::SubscribeUpdate(FingerCallback c) { return Subscribe(TouchPhase::Moved, std::move(c)); }
int Touch::SubscribeUp(FingerCallback c) { return Subscribe(TouchPhase::Up, std::move(c)); }

void Touch::Unsubscribe(int id) {
    for (auto& s : subscriptions_)
        if (s.id == id) {
            // Clearing the callback silences the entry at once, even for the rest of a delivery in
            // progress. Erasing here would shift the entries that Notify is walking by index.
            s.callback = nullptr;   // removed after the delivery that is running, if any
            subscriptionsDirty_ = true;
        }
    if (notifyDepth_ == 0 && subscriptionsDirty_) {
        subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                            [](const Subscription& s) { return !s.callback; }),
                             subscriptions_.end());
        subscriptionsDirty_ = false;
    }
}

void Touch::MarkInterface(int id) {
    for (auto& s : subscriptions_)
        if (s.id == id) s.interface = true;
}

void Touch::Notify(TouchPhase phase, const Finger& finger) {
    ++notifyDepth_;
    // The destructor lowers the depth even when a callback throws; otherwise the count would stay
    // above 0 and Unsubscribe would never erase again.
    struct Leave {
        Touch* t;
        ~Leave() { --t->notifyDepth_; }
    } leave{this};
    // Subscribers added while delivering hear from the next event on.
    const size_t n = subscriptions_.size();
    // Update subscribers are stored under Moved, so a finger that holds still has to be looked up
    // under that phase too.
    const TouchPhase wanted = phase == TouchPhase::Stationary ? TouchPhase::Moved : phase;
    for (size_t i = 0; i < n; ++i) {
        if (subscriptions_[i].phase != wanted || !subscriptions_[i].callback) continue;
        if (interfaceOnly_ && !subscriptions_[i].interface) continue;
        // Calling a copy also matters when the callback subscribes: the push_back may reallocate
        // subscriptions_ and move the stored function while it runs.
        FingerCallback callback = subscriptions_[i].callback;   // the subscriber may unsubscribe itself
        callback(finger);
    }
}

// The pointer stays good while other fingers come and go, since the vector moves only the
// unique_ptrs; it ends when this finger is erased.
Finger* Touch::Lookup(int index) {
    for (auto& f : fingers_)
        if (f->index == index) return f.get();
    return nullptr;
}

const Finger* Touch::FindFinger(int index) const { return const_cast<Touch*>(this)->Lookup(index); }

void Touch::Remove(int index) {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [index](const std::unique_ptr<Finger>& f) { return f->index == index; }),
                   fingers_.end());
}

void Touch::RebuildView() {
    view_.clear();
    for (auto& f : fingers_) view_.push_back(f.get());
}

bool Touch::IsOverInterface(glm::vec2 p) const { return overInterface_ ? overInterface_(p) : false; }

glm::vec3 Touch::ScreenToWorldPoint(glm::vec2 p, float depth) const {
    if (screenToWorld_) return screenToWorld_(p, depth);
    // The flag is mutable so this const method can set it; it holds the warning back until Reset
    // clears it.
    if (!warnedNoWorld_) {
        warnedNoWorld_ = true;
        LogWarning("Touch: no camera maps the screen to the world; finger world positions read as 0");
    }
    return glm::vec3(0);
}

void Touch::OnInput() {
    // Events injected by a callback land in queue_ and wait for the next input phase, so the loop
    // over delivering_ never sees its vector grow.
    delivering_.swap(queue_);
    queue_.clear();

    const double dt = Time::unscaledDeltaTime();
    // Runs before the events, so a finger that goes down in this phase starts with age 0. The
    // unscaled time keeps age independent of the game's time scale.
    for (auto& f : fingers_) {
        f->lastScreenPosition = f->screenPosition;
        f->screenDelta = glm::vec2(0);
        f->age += dt;
    }

    // Downs are delivered as they come; moves and lifts only change the state.
    for (const Event& e : delivering_) {
        // The observer sees the event before it is judged, so moves with no finger down and
        // repeated downs are reported too.
        if (deliveryObserver_) {
            const auto kind = e.kind == EventKind::Down ? Injected::Kind::Down
                              : e.kind == EventKind::Move ? Injected::Kind::Move
                                                          : Injected::Kind::Up;
            deliveryObserver_(Injected{kind, e.index, e.position, e.hasPosition});
        }
        Finger* f = Lookup(e.index);
        switch (e.kind) {
            case EventKind::Down: {
                if (f && !f->up) {
                    LogWarning("Touch: finger " + std::to_string(e.index) + " is already down; taken as a move");
                    f->screenPosition = e.position;
                    break;
                }
                if (f) {
                    // Lifted and touched again within one frame: the old touch ends first.
                    f->phase = TouchPhase::Up;
                    // The common delta pass comes only after all events, so the ending touch needs
                    // its own here. A finger going from x 100 to 130, lifted and put down at 500
                    // reports 30 for the old touch, not 400.
                    f->screenDelta = f->screenPosition - f->lastScreenPosition;
                    Notify(TouchPhase::Up, *f);
                    Remove(e.index);
                }
                auto nf = std::make_unique<Finger>();
                nf->index = e.index;
                nf->touchId = nextTouchId_++;
                nf->phase = TouchPhase::Down;
                nf->screenPosition = nf->lastScreenPosition = nf->startScreenPosition = e.position;
                nf->startedOverInterface = IsOverInterface(e.position);
                Finger* raw = nf.get();
                // Inserting before the first larger index keeps finger order: with 0 and 2 held,
                // finger 1 goes between them.
                auto at = std::find_if(fingers_.begin(), fingers_.end(),
                                       [&](const std::unique_ptr<Finger>& g) { return g->index > e.index; });
                fingers_.insert(at, std::move(nf));
                // Done before Notify so that Down callbacks already find the new finger in
                // Fingers().
                RebuildView();
                Notify(TouchPhase::Down, *raw);
                break;
            }
            case EventKind::Move:
                if (f && !f->up) f->screenPosition = e.position;
                break;   // a move with no finger down (a hovering mouse) is no touch
            case EventKind::Up:
                if (f && !f->up) {
                    if (e.hasPosition) f->screenPosition = e.position;
                    // Only marked here; the Up callback comes after the updates. A tap that starts
                    // and ends within one frame therefore still gives a Down and an Up, with no
                    // update between.
                    f->up = true;
                }
                break;
        }
    }
    delivering_.clear();

    // Net movement over the frame: moves from 10 to 15 and back to 10 give 0, and the finger
    // counts as Stationary.
    for (auto& f : fingers_) f->screenDelta = f->screenPosition - f->lastScreenPosition;

    // Handlers cannot change fingers_ (injection only queues), so plain loops are safe.
    for (auto& f : fingers_) {
        // A lifted finger gets no update; its last movement arrives in the Up callback's
        // screenDelta.
        if (f->up) continue;
        f->phase = f->screenDelta != glm::vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
        Notify(f->phase, *f);
    }
    bool lifted = false;
    for (auto& f : fingers_) {
        if (!f->up) continue;
        f->phase = TouchPhase::Up;
        Notify(TouchPhase::Up, *f);
        lifted = true;
    }
    if (lifted) {
        // Erased only after every Up has been delivered, so pointers kept by callbacks hold until
        // then.
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [](const std::unique_ptr<Finger>& f) { return f->up; }),
                       fingers_.end());
        RebuildView();
    }
    // No subscription has id 0, so this call matches nothing and only runs the erase.
    if (subscriptionsDirty_) Unsubscribe(0);   // drop what was unsubscribed while delivering
}

// The touch and subscription counters go on counting, so an id kept from before cannot match a
// newer subscription.
void Touch::Reset() {
    queue_.clear();
    delivering_.clear();
    fingers_.clear();
    view_.clear();
    subscriptions_.clear();
    subscriptionsDirty_ = false;
    overInterface_ = nullptr;
    screenToWorld_ = nullptr;
    deliveryObserver_ = nullptr;
    warnedNoWorld_ = false;
    Systems::Register(this, kTouchSystemOrder);   // in case a test took it out
}

} // namespace Engine
