#pragma once
// Hands out a token for each holder of a state and reports when the first
// holder starts (OnStateActive) and the last one stops (OnStateInactive).
#include <algorithm>
#include <memory>
#include <vector>

#include "core/util/Exceptions.h"
#include "core/util/MulticastEvent.h"

namespace Tolvar::Core {

/// What a tracker hands out: the data the state was started with.
template <class T>
class IStateToken {
public:
    virtual ~IStateToken() = default;
    virtual const T& State() const = 0;
};

template <class T>
using StateTokenPtr = std::shared_ptr<IStateToken<T>>;

template <class T>
class StateTracker {
public:
    class StateToken : public IStateToken<T> {
    public:
        explicit StateToken(T state) : state(std::move(state)) {}
        const T& State() const override { return state; }
        T state;
    };

    StateTracker() = default;
    StateTracker(const StateTracker&) = delete;
    StateTracker& operator=(const StateTracker&) = delete;

    bool IsActive() const { return !activeTokens_.empty(); }

    /// The active tokens in start order (the live list).
    const std::vector<StateTokenPtr<T>>& ActiveTokens() const { return activeTokens_; }

    /// Starts a holder. The first one raises OnStateActive before it is listed
    /// (IsActive is still false during that call).
    StateTokenPtr<T> StartState(T stateData) {
        StateTokenPtr<T> token = std::make_shared<StateToken>(std::move(stateData));
        if (activeTokens_.empty()) OnStateActive.Raise();
        activeTokens_.push_back(token);
        return token;
    }

    /// Stops a holder; the last one raises OnStateInactive after its removal.
    void StopState(const StateTokenPtr<T>& token) {
        if (!token) throw ArgumentNullException("token");
        if (!dynamic_cast<StateToken*>(token.get()))
            throw InvalidOperationException("The given token is not from this state tracker");
        auto it = std::find(activeTokens_.begin(), activeTokens_.end(), token);
        if (it == activeTokens_.end()) throw InvalidOperationException("The given token is not active");
        activeTokens_.erase(it);
        if (activeTokens_.empty()) OnStateInactive.Raise();
    }

    bool IsTokenActive(const StateTokenPtr<T>& token) const {
        return token && std::find(activeTokens_.begin(), activeTokens_.end(), token) != activeTokens_.end();
    }

    MulticastEvent<> OnStateActive;
    MulticastEvent<> OnStateInactive;

private:
    std::vector<StateTokenPtr<T>> activeTokens_;
};

} // namespace Tolvar::Core
