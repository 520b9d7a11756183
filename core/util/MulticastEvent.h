#pragma once
// A multicast event: an ordered list of callbacks, called in subscription order.
//
// C++ callbacks cannot be compared, so a registration is named by what Subscribe
// returns (a Subscription) or by an owner key given at subscription (usually the
// subscribing object's `this`). Unsubscribe(owner) removes the LAST registration
// made under that key, which mirrors "removing a handler removes its last
// registration": an owner that subscribes once and unsubscribes once stays
// balanced. Unsubscribing something not registered does nothing.
//
// Raise calls the list as it stood when the raise began: a callback added during
// a raise is not called by it, and one removed during a raise is still called by
// it (the snapshot keeps it alive). Raises may nest.
//
// Subscribing and unsubscribing swap in a new list with a compare-and-exchange
// loop, so registrations from other threads are never lost. Raising is meant for
// one thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tolvar::Core {

/// Names one registration; empty (false) when nothing was registered.
struct Subscription {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const Subscription&, const Subscription&) = default;
};

template <class... Args>
class MulticastEvent {
public:
    using Callback = std::function<void(Args...)>;

    struct Entry {
        std::uint64_t id;
        const void* owner;
        Callback callback;
    };
    using List = std::vector<Entry>;
    using Snapshot = std::shared_ptr<const List>;

    MulticastEvent() : list_(std::make_shared<const List>()) {}
    MulticastEvent(const MulticastEvent&) = delete;
    MulticastEvent& operator=(const MulticastEvent&) = delete;

    /// Adds a callback at the end. An empty callback registers nothing.
    Subscription Subscribe(Callback callback, const void* owner = nullptr) {
        if (!callback) return {};
        std::uint64_t id = nextId_.fetch_add(1, std::memory_order_relaxed);
        const Entry entry{id, owner, std::move(callback)};
        Update([&](List& list) {
            list.push_back(entry);
            return true;
        });
        return Subscription{id};
    }

    /// Removes that registration. Returns whether it was registered.
    bool Unsubscribe(Subscription subscription) {
        if (!subscription) return false;
        return Update([&](List& list) {
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->id == subscription.id) { list.erase(it); return true; }
            return false;
        });
    }

    /// Removes the last registration made under this owner key. Returns whether there was one.
    bool Unsubscribe(const void* owner) {
        if (!owner) return false;
        return Update([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (it->owner == owner) { list.erase(std::next(it).base()); return true; }
            return false;
        });
    }

    /// Removes every registration made under this owner key.
    void UnsubscribeAll(const void* owner) {
        if (!owner) return;
        Update([&](List& list) {
            auto before = list.size();
            std::erase_if(list, [&](const Entry& e) { return e.owner == owner; });
            return list.size() != before;
        });
    }

    void Clear() {
        Update([](List& list) {
            bool had = !list.empty();
            list.clear();
            return had;
        });
    }

    std::size_t Count() const { return list_.load()->size(); }
    bool HasSubscribers() const { return Count() > 0; }

    /// The current list; pass it to Invoke to call exactly these callbacks later.
    Snapshot Take() const { return list_.load(); }

    static void Invoke(const Snapshot& snapshot, Args... args) {
        for (const Entry& entry : *snapshot) entry.callback(args...);
    }

    /// Calls every callback registered when the raise begins, in order.
    void Raise(Args... args) const { Invoke(Take(), args...); }

private:
    // Copies the list, lets `change` edit the copy, and swaps it in unless another
    // thread swapped first (then tries again on the newer list).
    template <class Change>
    bool Update(Change&& change) {
        Snapshot current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            if (!change(*next)) return false;
            if (list_.compare_exchange_weak(current, Snapshot(std::move(next)))) return true;
        }
    }

    std::atomic<Snapshot> list_;
    std::atomic<std::uint64_t> nextId_{1};
};

} // namespace Tolvar::Core
