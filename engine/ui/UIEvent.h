#pragma once
// An interface event (a click, a value change, "hide finished"): listeners added
// in code, plus calls bound in the scene, which send a named message to an
// object's behaviours (GameObject::SendMessage). Bound calls run first, then the
// listeners, each in the order added. Listeners may add or remove listeners
// while the event runs; the change applies from the next invocation.
#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace Engine {

/// A call bound in the scene: `message` to the behaviours of `target`, with
/// `argument` (or, when that is empty, the event's own value if it has one).
struct PersistentCall {
    Ref<GameObject> target;
    std::string message;
    std::any argument;
};

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->first == id) {
                listeners_.erase(it);
                return;
            }
    }
    /// Removes the listeners added in code (calls bound in the scene stay).
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    void AddPersistentCall(GameObject* target, std::string message, std::any argument = {}) {
        persistentCalls.push_back({Ref<GameObject>(target), std::move(message), std::move(argument)});
    }

    void Invoke(Args... args) const {
        if (!persistentCalls.empty()) {
            auto calls = persistentCalls;
            for (const PersistentCall& c : calls) {
                GameObject* go = c.target.Get();
                if (!go) continue;   // its object is gone
                std::any arg = c.argument;
                if constexpr (sizeof...(Args) == 1)
                    if (!arg.has_value()) arg = std::any(std::get<0>(std::forward_as_tuple(args...)));
                if (!go->SendMessage(c.message, arg))
                    LogWarning("UI: no enabled behaviour on '" + go->name() + "' handles '" + c.message + "'");
            }
        }
        auto copy = listeners_;
        for (auto& [id, fn] : copy)
            if (fn) fn(args...);
    }

    std::vector<PersistentCall> persistentCalls;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

} // namespace Engine
