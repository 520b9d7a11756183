#pragma once
// State trackers whose tokens expire after a time.
//
// Tolvar::Core::TimedStateTracker counts each token down with its own Clock and
// is advanced by its owner through Update(deltaTime). The internal variant in
// Tolvar::Core::Internal is given the current time instead and compares.
// Both raise the inner StateTracker's OnStateActive / OnStateInactive.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/state/Clock.h"
#include "core/state/StateTracker.h"
#include "core/util/Exceptions.h"

namespace Tolvar::Core {

template <class T>
class TimedStateTracker {
public:
    using Callback = std::function<void()>;

    TimedStateTracker() = default;
    TimedStateTracker(const TimedStateTracker&) = delete;
    TimedStateTracker& operator=(const TimedStateTracker&) = delete;

    bool IsActive() const { return tracker_.IsActive(); }
    const std::vector<StateTokenPtr<T>>& ActiveTokens() const { return tracker_.ActiveTokens(); }
    MulticastEvent<>& OnStateActive() { return tracker_.OnStateActive; }
    MulticastEvent<>& OnStateInactive() { return tracker_.OnStateInactive; }
    bool IsPaused() const { return isPaused_; }

    /// Starts a state that stops itself after maxTime seconds of Update, then
    /// calls onTimeOut. A negative maxTime throws ArgumentException "Must be
    /// non-negative" before anything is started.
    StateTokenPtr<T> StartState(T stateData, float maxTime, Callback onTimeOut = {}) {
        // Checked first: were the clock to reject the time after the state had
        // started, the token would stay active with no clock and no way to stop it.
        if (!(maxTime >= 0)) throw ArgumentException("Must be non-negative", "startTime");
        StateTokenPtr<T> token = tracker_.StartState(std::move(stateData));
        auto clock = std::make_shared<Clock>();
        std::weak_ptr<IStateToken<T>> weak = token;
        clock->OnClockExpired.Subscribe([this, weak, onTimeOut = std::move(onTimeOut)] {
            if (auto expired = weak.lock()) StopState(expired);
            if (onTimeOut) onTimeOut();
        });
        clock->Reset(maxTime);
        if (!isPaused_) clock->Unpause();
        clocks_[token] = std::move(clock);
        RebuildTokensCopy();
        return token;
    }

    /// Advances every token active when the pass begins. A token stopped by an
    /// earlier time-out of the same pass is skipped.
    void Update(float deltaTime) {
        const std::vector<StateTokenPtr<T>> pass = tokensCopy_;
        for (const auto& token : pass) {
            auto it = clocks_.find(token);
            if (it == clocks_.end()) continue;
            // Held here: the expiry callback stops the token and drops the clock
            // from the map while the clock is still finishing its Update.
            std::shared_ptr<Clock> clock = it->second;
            clock->Update(deltaTime);
        }
    }

    /// Stops a token early (no time-out call). An empty token throws
    /// ArgumentNullException ("token"); one not started here, or already stopped,
    /// throws InvalidOperationException.
    void StopState(const StateTokenPtr<T>& token) {
        if (!token) throw ArgumentNullException("token");
        auto it = clocks_.find(token);
        if (it == clocks_.end())
            throw InvalidOperationException(
                "The token was not obtain by this tracker or already has been stopped.");
        clocks_.erase(it);
        tracker_.StopState(token);
        RebuildTokensCopy();
    }

    void Pause() {
        isPaused_ = true;
        for (auto& [token, clock] : clocks_) clock->Pause();
    }
    void Unpause() {
        isPaused_ = false;
        for (auto& [token, clock] : clocks_) clock->Unpause();
    }

private:
    void RebuildTokensCopy() { tokensCopy_ = tracker_.ActiveTokens(); }

    StateTracker<T> tracker_;
    std::map<StateTokenPtr<T>, std::shared_ptr<Clock>> clocks_;
    std::vector<StateTokenPtr<T>> tokensCopy_;
    bool isPaused_ = false;
};

namespace Internal {

/// A timed tracker that is told the time: a state expires on the first Update
/// whose time is at least its start time plus its maximum.
template <class T>
class TimedStateTracker {
public:
    using Callback = std::function<void()>;

    struct TimeData {
        float startTime;
        float maxTime;
        Callback onTimeOut;
    };
    struct TimedState {
        T stateData;
        TimeData timeData;
    };
    using InnerToken = StateTokenPtr<TimedState>;

    /// What this tracker hands out: the inner token, seen as the caller's data.
    class TimeStateWrapper : public IStateToken<T> {
    public:
        explicit TimeStateWrapper(InnerToken token) : token(std::move(token)) {}
        const T& State() const override { return token->State().stateData; }
        InnerToken token;
    };

    TimedStateTracker() = default;
    TimedStateTracker(const TimedStateTracker&) = delete;
    TimedStateTracker& operator=(const TimedStateTracker&) = delete;

    bool IsActive() const { return tracker_.IsActive(); }
    MulticastEvent<>& OnStateActive() { return tracker_.OnStateActive; }
    MulticastEvent<>& OnStateInactive() { return tracker_.OnStateInactive; }

    /// The active tokens, each in a new wrapper on every call.
    std::vector<StateTokenPtr<T>> ActiveTokens() const {
        std::vector<StateTokenPtr<T>> out;
        for (const auto& inner : tracker_.ActiveTokens()) out.push_back(std::make_shared<TimeStateWrapper>(inner));
        return out;
    }

    StateTokenPtr<T> StartState(T stateData, float currentTime, float maxTime, Callback onTimeOut = {}) {
        InnerToken inner =
            tracker_.StartState(TimedState{std::move(stateData), TimeData{currentTime, maxTime, std::move(onTimeOut)}});
        return std::make_shared<TimeStateWrapper>(inner);
    }

    /// Stops, in start order, every state whose time is up and calls its time-out.
    /// A state that an earlier time-out of the same pass stopped is skipped.
    void Update(float currentTime) {
        std::vector<InnerToken> expired;
        for (const auto& inner : tracker_.ActiveTokens()) {
            const TimeData& t = inner->State().timeData;
            if (t.maxTime <= currentTime - t.startTime) expired.push_back(inner);
        }
        for (const auto& inner : expired) {
            if (!tracker_.IsTokenActive(inner)) continue;
            Callback onTimeOut = inner->State().timeData.onTimeOut;
            tracker_.StopState(inner);
            if (onTimeOut) onTimeOut();
        }
    }

    /// Stops a token early. Anything but a wrapper from a tracker of this kind
    /// throws "Invalid token"; a wrapper whose state is not active here throws
    /// "The token is not active.".
    void StopState(const StateTokenPtr<T>& token) {
        auto wrapper = std::dynamic_pointer_cast<TimeStateWrapper>(token);
        if (!wrapper) throw InvalidOperationException("Invalid token");
        if (!tracker_.IsTokenActive(wrapper->token)) throw InvalidOperationException("The token is not active.");
        tracker_.StopState(wrapper->token);
    }

private:
    StateTracker<TimedState> tracker_;
};

} // namespace Internal

} // namespace Tolvar::Core
