/*
 * Keeps one state current and switches it by tested conditions. Tick asks GetTransition for the
 * first condition that holds, hands its state to SetState, then ticks whatever state is current
 * afterwards, so a newly entered state ticks in the same call. SetState has to come before the
 * first Tick, which calls the current state unconditionally.
 */
#include "game/foundation/StateMachine.h"

#include <typeinfo>

const std::vector<Transition> StateMachine::EMPTY_TRANSITIONS;

void StateMachine::AddTransition(IState* from, IState* to, std::function<bool()> condition) {
    _transitions[std::type_index(typeid(*from))].emplace_back(to, std::move(condition));
}

void StateMachine::AddAnyTransition(IState* state, std::function<bool()> condition) {
    _anyTransitions.emplace_back(state, std::move(condition));
}

void StateMachine::SetState(IState* newState) {
    // Choosing the current state again runs neither Exit nor Enter, so an any-state condition that
    // stays true does not restart its state every tick.
    if (newState == _currentState) return;
    if (_currentState) _currentState->Exit();
    _currentState = newState;
    auto it = _transitions.find(std::type_index(typeid(*newState)));
    // Later additions to the map leave this pointer valid, because unordered_map does not move its
    // elements when it grows.
    _currentTransitions = it != _transitions.end() ? &it->second : &EMPTY_TRANSITIONS;
    newState->Enter();
}

const Transition* StateMachine::GetTransition() const {
    for (const Transition& t : _anyTransitions)
        if (t.condition()) return &t;
    for (const Transition& t : *_currentTransitions)
        if (t.condition()) return &t;
    return nullptr;
}

void StateMachine::Tick() {
    if (const Transition* t = GetTransition()) SetState(t->to);
    _currentState->Tick();
}
