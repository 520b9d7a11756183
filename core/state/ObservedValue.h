#pragma once
// A value that tells its subscribers when it changes. The game state and the
// player state are published this way; a dozen behaviours subscribe while they
// are enabled.
//
// Setting an equal value does nothing. Setting a different one takes the
// subscriber list, stores the value, then calls the list in subscription order;
// subscribers read Value(). A subscriber may set the value again: that starts a
// complete nested notification at once, and the remaining subscribers of the
// outer one then read the newer value. Subscribing or unsubscribing during a
// notification affects the next one only (see MulticastEvent).
#include <utility>

#include "core/util/MulticastEvent.h"

namespace Tolvar::Core {

template <class T>
class ObservedValue {
public:
    explicit ObservedValue(T initialValue = T{}) : currentValue_(std::move(initialValue)) {}
    ObservedValue(const ObservedValue&) = delete;
    ObservedValue& operator=(const ObservedValue&) = delete;

    const T& Value() const { return currentValue_; }

    void SetValue(T value) {
        if (currentValue_ == value) return;
        auto subscribers = OnValueChange.Take();
        currentValue_ = std::move(value);
        MulticastEvent<>::Invoke(subscribers);
    }

    /// Stores without notifying anyone, even when the value differs.
    void SetSilently(T value) { currentValue_ = std::move(value); }

    /// Raised after every change of the value (subscribe with a callback and,
    /// ideally, an owner key: OnValueChange.Subscribe(cb, this) / Unsubscribe(this)).
    MulticastEvent<> OnValueChange;

private:
    T currentValue_;
};

} // namespace Tolvar::Core
