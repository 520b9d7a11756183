/*
 * Checks the order in which a state machine runs its start, update and stop callbacks, and which
 * state it holds after a failed change, with a nested machine, or after pushes and pops. The
 * fixture's callbacks append text such as "Idle.start" to one shared list, which the tests compare
 * as a whole or by its last entry. A label has to be added to a machine before that machine can
 * change to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state/StateMachine.h"

using namespace Tolvar::Core;

namespace {

enum class Mode { Idle, Run, Jump };
TOLVAR_ENUM_NAMES(Mode, Idle, Run, Jump)

class StateMachineTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    StateMachine<Mode> machine;

    void AddRecorded(StateMachine<Mode>& m, Mode label, const std::string& prefix = "") {
        // The callbacks run after this method has returned, so they hold their own copy of the
        // name. They write to the fixture's list whichever machine is passed in; the prefix tells
        // a nested machine's entries apart.
        std::string name = prefix + ToText(label);
        m.AddState(
            label, [this, name] { calls.push_back(name + ".start"); },
            [this, name] { calls.push_back(name + ".update"); }, [this, name] { calls.push_back(name + ".stop"); });
    }
};

TEST_F(StateMachineTest, CallbacksRunInOrderAndReenteringTheCurrentStateLeavesAndEntersOnce) {
    AddRecorded(machine, Mode::Idle);
    AddRecorded(machine, Mode::Run);

    machine.Update();  // no state yet: nothing
    machine.ChangeState(Mode::Idle);
    machine.Update();
    // SetCurrentState runs the callbacks too: it adds Idle.stop and Run.start, and the ChangeState
    // to the same label then adds Run.stop and Run.start.
    machine.SetCurrentState(Mode::Run);
    machine.ChangeState(Mode::Run);

    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.start", "Idle.update", "Idle.stop", "Run.start", "Run.stop",
                                               "Run.start"}));
    EXPECT_EQ(machine.CurrentState(), Mode::Run);
    EXPECT_EQ(machine.ToString(), "Run");
}

TEST_F(StateMachineTest, UnknownLabelThrowsAfterLeavingAndKeepsTheOldState) {
    AddRecorded(machine, Mode::Idle);
    machine.ChangeState(Mode::Idle);

    // The old state's stop callback runs before the new label turns out to be unknown. A caller
    // that catches the exception is left with Idle as the current state, already stopped and not
    // started again.
    EXPECT_THROW(machine.ChangeState(Mode::Jump), KeyNotFoundException);
    EXPECT_EQ(calls.back(), "Idle.stop");
    EXPECT_EQ(machine.CurrentState(), Mode::Idle);
}

TEST_F(StateMachineTest, NoCurrentStateBeforeTheFirstChange) {
    EXPECT_THROW(machine.CurrentState(), InvalidOperationException);
    EXPECT_EQ(machine.ToString(), "");
    machine.AddState(Mode::Jump);  // no callbacks at all
    machine.ChangeState(Mode::Jump);
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Mode::Jump);
}

TEST_F(StateMachineTest, NestedMachineIsEnteredAndUpdatedButNotLeft) {
    auto sub = std::make_shared<StateMachine<Mode>>();
    AddRecorded(*sub, Mode::Idle, "sub.");
    AddRecorded(*sub, Mode::Jump, "sub.");
    // The last argument is the label the nested machine changes to when Run is entered. Leaving
    // Run does not stop it: no sub.Jump.stop is recorded, and it still reports Jump afterwards.
    machine.AddState(Mode::Run, sub, Mode::Jump);
    AddRecorded(machine, Mode::Idle);

    machine.ChangeState(Mode::Run);
    machine.Update();
    machine.ChangeState(Mode::Idle);

    EXPECT_EQ(calls, (std::vector<std::string>{"sub.Jump.start", "sub.Jump.update", "Idle.start"}));
    EXPECT_EQ(sub->CurrentState(), Mode::Jump);
}

TEST_F(StateMachineTest, PushdownReturnsThroughItsHistory) {
    PushdownAutomaton<Mode> automaton;
    AddRecorded(automaton, Mode::Idle);
    AddRecorded(automaton, Mode::Run);
    AddRecorded(automaton, Mode::Jump);

    EXPECT_THROW(automaton.Push(Mode::Run), InvalidOperationException);  // needs a current state
    automaton.ChangeState(Mode::Idle);
    // Push remembers the state being left, so the history is Idle, then Idle and Run. The two pops
    // go back to Run and then to Idle.
    automaton.Push(Mode::Run);
    automaton.Push(Mode::Jump);
    automaton.Pop();
    EXPECT_EQ(automaton.CurrentState(), Mode::Run);
    automaton.Pop();
    EXPECT_EQ(automaton.CurrentState(), Mode::Idle);

    calls.clear();
    automaton.Pop();  // empty history: nothing happens
    EXPECT_EQ(automaton.CurrentState(), Mode::Idle);
    EXPECT_TRUE(calls.empty());
}

} // namespace
