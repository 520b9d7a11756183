#pragma once
// A state machine with labelled states and enter, update and leave callbacks,
// and PushdownAutomaton, the same with a history stack. The owner drives
// Update() as often as it likes; nothing here is tied to the frame loop.
#include <functional>
#include <map>
#include <memory>
#include <stack>
#include <string>
#include <utility>

#include "core/util/Exceptions.h"
#include "core/util/Text.h"

namespace Tolvar::Core {

template <class T>
class StateMachine {
public:
    using Callback = std::function<void()>;

    struct State {
        T label;
        Callback onStart;
        Callback onStop;
        Callback onUpdate;
    };

    StateMachine() = default;
    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    /// Adds (or replaces) a state; missing callbacks stay empty. A replaced state
    /// that is current keeps running its old callbacks until the next change.
    void AddState(T label, Callback onStart = {}, Callback onUpdate = {}, Callback onStop = {}) {
        auto state = std::make_shared<State>(State{label, std::move(onStart), std::move(onStop), std::move(onUpdate)});
        stateDictionary_[std::move(label)] = std::move(state);
    }

    /// Nests a machine: entering `label` changes it to `subMachineStartState`,
    /// updating `label` updates it, leaving `label` leaves it as it is.
    template <class U>
    void AddState(T label, std::shared_ptr<StateMachine<U>> subMachine, U subMachineStartState) {
        AddState(
            std::move(label),
            [subMachine, subMachineStartState] { subMachine->ChangeState(subMachineStartState); },
            [subMachine] { subMachine->Update(); });
    }

    /// Leaves the current state (its onStop), then enters `newState` (its onStart).
    /// A label that was never added throws KeyNotFoundException after onStop has
    /// run, with the old state still current. Changing to the current label
    /// leaves and enters it again.
    void ChangeState(const T& newState) {
        if (auto leaving = currentState_; leaving && leaving->onStop) leaving->onStop();
        auto it = stateDictionary_.find(newState);
        if (it == stateDictionary_.end())
            throw KeyNotFoundException("The state '" + LabelText(newState) + "' was never added to this state machine");
        auto entering = it->second;
        currentState_ = entering;
        if (entering->onStart) entering->onStart();
    }

    /// Label of the current state; throws InvalidOperationException before the first change.
    const T& CurrentState() const {
        if (!currentState_) throw InvalidOperationException("The state machine has not entered a state yet");
        return currentState_->label;
    }
    void SetCurrentState(const T& value) { ChangeState(value); }
    bool HasCurrentState() const { return currentState_ != nullptr; }

    /// Runs the current state's onUpdate, if there is one.
    void Update() {
        if (auto state = currentState_; state && state->onUpdate) state->onUpdate();
    }

    /// The current label as text; empty before the first change.
    std::string ToString() const { return currentState_ ? LabelText(currentState_->label) : std::string(); }

private:
    static std::string LabelText(const T& label) {
        if constexpr (requires { ToText(label); }) return ToText(label);
        else return "?";
    }

    std::map<T, std::shared_ptr<State>> stateDictionary_;
    std::shared_ptr<State> currentState_;
};

template <class T>
class PushdownAutomaton : public StateMachine<T> {
public:
    /// Remembers the current label, then changes to `nextState`. Needs a current state.
    void Push(const T& nextState) {
        stateHistory_.push(this->CurrentState());
        this->SetCurrentState(nextState);
    }

    /// Returns to the last remembered label; with no history nothing happens.
    void Pop() {
        if (stateHistory_.empty()) return;
        T previous = stateHistory_.top();
        stateHistory_.pop();
        this->ChangeState(previous);
    }

    std::size_t HistoryDepth() const { return stateHistory_.size(); }

private:
    std::stack<T> stateHistory_;
};

} // namespace Tolvar::Core
