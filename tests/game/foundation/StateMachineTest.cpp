/*
 * Checks the order in which StateMachine calls Enter, Exit and Tick and how it picks a transition.
 * The states append their calls to one shared log, which the tests compare as a whole, so both
 * order and repeats count. Transitions are registered first, then a starting state is set, and
 * Tick evaluates the conditions.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/StateMachine.h"

namespace {

// Lives at file scope and outlasts each fixture, so SetUp has to clear it.
std::vector<std::string> g_log;

class Named : public IState {
public:
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
    void Enter() override { g_log.push_back(name + ".Enter"); }
    void Exit() override { g_log.push_back(name + ".Exit"); }
    void Tick() override { g_log.push_back(name + ".Tick"); }
};
// The three subclasses add nothing but their own type, which matters because transitions belong to
// a state's class and not to the object.
class Idle : public Named {
    using Named::Named;
};
class Chase : public Named {
    using Named::Named;
};
class Flee : public Named {
    using Named::Named;
};

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Idle idle{"idle"};
    Idle idle2{"idle2"};
    Chase chase{"chase"};
    Flee flee{"flee"};
    StateMachine machine;
};

TEST_F(StateMachineTest, SetStateToTheCurrentStateDoesNothing) {
    machine.SetState(&idle);
    machine.SetState(&idle);
    EXPECT_EQ(g_log, (std::vector<std::string>{"idle.Enter"}));
}

TEST_F(StateMachineTest, FirstTrueTransitionWinsAndTheNewStateTicksAtOnce) {
    bool toChase = true, toFlee = true;
    machine.AddTransition(&idle, &chase, [&] { return toChase; });
    machine.AddTransition(&idle, &flee, [&] { return toFlee; });
    machine.SetState(&idle);
    // Drops the Enter of the starting state, so the log holds just what Tick causes.
    g_log.clear();
    machine.Tick();
    // Both conditions hold, but the transition added first wins. The new state is ticked in the
    // same call, and idle gets no Tick.
    EXPECT_EQ(g_log, (std::vector<std::string>{"idle.Exit", "chase.Enter", "chase.Tick"}));
}

TEST_F(StateMachineTest, AnyTransitionBeatsTheCurrentStatesAndHoldsWhenAlreadyCurrent) {
    bool any = true;
    int evaluatedLocal = 0;
    machine.AddAnyTransition(&flee, [&] { return any; });
    machine.AddTransition(&flee, &idle, [&] {
        ++evaluatedLocal;
        return true;
    });
    machine.SetState(&chase);
    g_log.clear();
    machine.Tick();
    // The condition still holds in the second tick, but flee is already current, so it is ticked
    // again without another Exit and Enter.
    machine.Tick();
    EXPECT_EQ(g_log, (std::vector<std::string>{"chase.Exit", "flee.Enter", "flee.Tick", "flee.Tick"}));
    EXPECT_EQ(evaluatedLocal, 0) << "the any-state transition keeps the local ones from firing";
    any = false;
    // With the any-state condition false, the local transition from flee to idle is evaluated and
    // taken.
    machine.Tick();
    EXPECT_EQ(machine.currentState(), &idle);
}

TEST_F(StateMachineTest, TransitionsAreSharedByStatesOfOneClass) {
    machine.AddTransition(&idle, &chase, [] { return true; });
    // The transition was added with idle; idle2 is another object of the same class and follows it
    // too.
    machine.SetState(&idle2);
    machine.Tick();
    EXPECT_EQ(machine.currentState(), &chase);
    EXPECT_EQ(machine.GetTransition(), nullptr) << "a state without transitions stays";
}

}  // namespace
