#pragma once

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

/// A state of a StateMachine.
class IState {
public:
    virtual ~IState() = default;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual void Tick() = 0;
};

class Transition {
public:
    Transition(IState* to, std::function<bool()> condition) : to(to), condition(std::move(condition)) {}
    IState* to;
    std::function<bool()> condition;
};

/// A finite-state machine whose transitions are keyed by the class of the state they leave: every state
/// object of one class shares its outgoing transitions. Each tick tests the any-state transitions, then
/// the current state's, in insertion order; the first true one fires, then the current state ticks.
/// The machine does not own its states.
class StateMachine {
public:
    IState* currentState() const { return _currentState; }

    void AddTransition(IState* from, IState* to, std::function<bool()> condition);
    void AddAnyTransition(IState* state, std::function<bool()> condition);
    void SetState(IState* newState);
    /// The transition that fires now, or nullptr.
    const Transition* GetTransition() const;
    void Tick();

private:
    static const std::vector<Transition> EMPTY_TRANSITIONS;

    IState* _currentState = nullptr;
    std::unordered_map<std::type_index, std::vector<Transition>> _transitions;
    const std::vector<Transition>* _currentTransitions = &EMPTY_TRANSITIONS;
    std::vector<Transition> _anyTransitions;
};
