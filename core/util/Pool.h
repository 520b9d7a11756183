#pragma once
// A generic object pool. The pooled objects sit in one list: the entries before
// the first sleeping index are in use (awake), the rest are available (asleep).
// Handing out wakes the first sleeper; releasing swaps the object to the end of
// the awake region, so both are constant time apart from the search on release.
//
// T is a handle (a pointer, shared_ptr or engine Ref): the pool hands out copies
// of it and finds released objects by equality.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "core/util/Exceptions.h"

namespace Tolvar::Core {

template <class T>
class Pool {
public:
    using Create = std::function<T()>;
    using Action = std::function<void(T)>;

    /// Creates initialCount objects, all asleep. Empty callbacks are skipped.
    Pool(int initialCount, Create create, Action kill, Action wakeUp, Action setToSleep)
        : create_(std::move(create)), kill_(std::move(kill)), setToSleep_(std::move(setToSleep)),
          wakeUp_(std::move(wakeUp)) {
        CreateObjects(initialCount);
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// Wakes and returns an available object; throws InvalidOperationException
    /// "No items in pool" when every object is in use.
    T GetNewObject() {
        if (!IsObjectAvailable()) throw InvalidOperationException("No items in pool");
        T obj = poolObjects_[firstSleepingObjectIndex_++];
        if (wakeUp_) wakeUp_(obj);
        return obj;
    }

    /// Puts an object in use back to sleep. An object that is already asleep, or
    /// not from this pool, is left alone.
    void Release(const T& obj) {
        auto it = std::find(poolObjects_.begin(), poolObjects_.end(), obj);
        if (it == poolObjects_.end()) return;
        auto index = static_cast<std::size_t>(it - poolObjects_.begin());
        if (index >= firstSleepingObjectIndex_) return;
        T sleeper = *it;
        // The pool is made consistent before the callback runs, so a callback
        // that uses the pool again sees it whole.
        std::swap(poolObjects_[index], poolObjects_[firstSleepingObjectIndex_ - 1]);
        --firstSleepingObjectIndex_;
        if (setToSleep_) setToSleep_(sleeper);
    }

    void IncCapacity(int increment) { CreateObjects(increment); }

    /// Kills every object beyond the first Capacity - decrement entries (as the
    /// list stands when the call starts), in use or not.
    void DecCapacity(int decrement) {
        long keep = std::max(0L, static_cast<long>(poolObjects_.size()) - decrement);
        if (keep >= static_cast<long>(poolObjects_.size())) return;
        std::vector<T> doomed(poolObjects_.begin() + keep, poolObjects_.end());
        for (const T& obj : doomed) Kill(obj);
    }

    int Capacity() const { return static_cast<int>(poolObjects_.size()); }
    bool IsObjectAvailable() const { return firstSleepingObjectIndex_ < poolObjects_.size(); }
    /// Objects in use.
    int AwakeCount() const { return static_cast<int>(firstSleepingObjectIndex_); }

private:
    void CreateObjects(int count) {
        for (int i = 0; i < count; ++i) {
            T obj = create_ ? create_() : T{};
            poolObjects_.push_back(obj);
            if (setToSleep_) setToSleep_(obj);
        }
    }

    void Kill(const T& obj) {
        Release(obj);
        auto it = std::find(poolObjects_.begin(), poolObjects_.end(), obj);
        if (it == poolObjects_.end()) return;
        poolObjects_.erase(it);  // asleep now, so the awake region is untouched
        if (kill_) kill_(obj);
    }

    Create create_;
    Action kill_;
    Action setToSleep_;
    Action wakeUp_;
    std::vector<T> poolObjects_;
    std::size_t firstSleepingObjectIndex_ = 0;
};

} // namespace Tolvar::Core
