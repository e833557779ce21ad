/*
 * Plays a controller's states in normalised time and calls the clip events passed on the way. In
 * each Animation phase the system goes through its registered animators and calls Advance, which
 * moves the current state, then either carries on a running transition or looks for one to start.
 * The setters write parameter slots that a later Advance reads in its conditions and rates. State
 * and parameter indices belong to the controller in _bound, so EnsureBound has to run before they
 * are used. Enter and StartTransition raise _serial, which shows Advance that an event switched
 * the state during its step.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<Animator, Component> kAnimatorType{"Animator"};

// Null when there is no current engine or it has no animation system, so OnDisable can still run
// then.
AnimationSystem* ExistingSystem() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<AnimationSystem>() : nullptr;
}

float Frac(float x) {
    return x - std::floor(x);
}
}  // namespace

void Animator::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("controller", controller);
    f("speed", speed);
    f("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
}

// Clears the playback state but not the controller or speed settings. With _bound empty and _state
// at -1, the next EnsureBound binds afresh if a controller is set.
bool Animator::ResetForReuse() {
    if (!Component::ResetForReuse()) return false;
    _bound.Reset();
    _params.clear();
    _state = _next = -1;
    _time = _prevTime = _nextTime = 0.0f;
    _fresh = _nextFresh = true;
    _transitionElapsed = _transitionDuration = 0.0f;
    _rebindOnEnable = false;
    _serial = 0;
    _warned.clear();
    // A copy readied and never woken has no room yet for its parameters and its events' receivers.
    if (const AnimatorController* c = controller.get()) _params.reserve(c->parameters.size());
    _receivers.clear();
    _receivers.reserve(std::max<size_t>(8, gameObject() ? gameObject()->components().size() : 0));
    return true;
}

void Animator::OnEnable() {
    Engine::Current().Module<AnimationSystem>().Add(this);
    EnsureBound();
    // EnsureBound does nothing while the controller is unchanged, so the flag left by OnDisable is
    // what forces the return to defaults.
    if (_rebindOnEnable) {
        _rebindOnEnable = false;
        Rebind();
    }
}

void Animator::OnDisable() {
    if (AnimationSystem* s = ExistingSystem()) s->Remove(this);
    // The reset waits for the next enable, so the state can still be read while disabled.
    // Parameters set in the meantime are overwritten by that Rebind.
    _rebindOnEnable = !keepAnimatorStateOnDisable;
}

void Animator::SetController(AnimatorController* c) {
    controller.Reset(c);
    // Emptying _bound makes EnsureBound rebind even when the same controller is set again.
    _bound.Reset();
    EnsureBound();
}

void Animator::EnsureBound() {
    AnimatorController* c = controller.get();
    // Two nulls with _state still set, as after SetController(nullptr), must go on to Rebind,
    // which clears the old state index.
    if (c == _bound.get() && (c || _state < 0)) return;
    _bound.Reset(c);
    Rebind();
}

void Animator::Rebind() {
    _bound.Reset(controller.get());
    const AnimatorController* c = _bound.get();
    _params.clear();
    _next = -1;
    if (!c || c->states.empty()) {
        _state = -1;
        return;
    }
    _params.resize(c->parameters.size());
    for (size_t i = 0; i < c->parameters.size(); ++i) {
        const AnimatorParameter& p = c->parameters[i];
        _params[i].f = p.defaultFloat;
        _params[i].i = p.defaultInt;
        _params[i].b = p.defaultBool;
    }
    // The clamp keeps the index valid: with 3 states, a default of 5 enters state 2 and -1 enters
    // state 0.
    Enter(std::clamp(c->defaultState, 0, static_cast<int>(c->states.size()) - 1), 0.0f);
}

// The name alone is the key, so a name already reported as a parameter is not reported again as a
// state. This keeps calls repeated every frame from flooding the log.
void Animator::WarnOnce(std::string_view what, std::string_view name) const {
    for (const std::string& w : _warned)
        if (w == name) return;
    _warned.emplace_back(name);
    Log::Warning("Animator on '{}': {} '{}'", gameObject() ? gameObject()->name() : std::string(), what,
                 name);
}

int Animator::FindParam(std::string_view name, AnimatorParameterType type) const {
    const AnimatorController* c = _bound.get();
    if (!c) return -1;
    int index = c->FindParameter(name);
    if (index < 0) {
        WarnOnce("no parameter", name);
        return -1;
    }
    if (c->parameters[static_cast<size_t>(index)].type != type) {
        WarnOnce("wrong type of parameter", name);
        return -1;
    }
    return index;
}

// Getters may be the first call after the controller changes, so they bind too, hence the
// const_cast. The pointer leads into _params and holds only until the next Rebind; callers use it
// at once.
Animator::Param* Animator::ParamFor(std::string_view name, AnimatorParameterType type) const {
    const_cast<Animator*>(this)->EnsureBound();
    int i = FindParam(name, type);
    return i >= 0 ? const_cast<Param*>(&_params[static_cast<size_t>(i)]) : nullptr;
}

// The trigger stays set until a transition that tests it starts, ResetTrigger is called or the
// animator rebinds.
void Animator::SetTrigger(std::string_view name) {
    if (Param* p = ParamFor(name, AnimatorParameterType::Trigger)) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = ParamFor(name, AnimatorParameterType::Trigger)) p->b = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    const Param* p = ParamFor(name, AnimatorParameterType::Trigger);
    return p && p->b;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = ParamFor(name, AnimatorParameterType::Bool)) p->b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = ParamFor(name, AnimatorParameterType::Bool);
    return p && p->b;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Param* p = ParamFor(name, AnimatorParameterType::Float)) p->f = value;
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = ParamFor(name, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = ParamFor(name, AnimatorParameterType::Int)) p->i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = ParamFor(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    EnsureBound();
    const AnimatorController* c = _bound.get();
    if (!c) return;
    int s = c->FindState(state);
    if (s < 0) {
        WarnOnce("no state", state);
        return;
    }
    // Enter leaves _next alone, so a running transition has to be dropped here or Advance would
    // carry it on.
    _next = -1;
    Enter(s, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float normalizedTransitionDuration) {
    EnsureBound();
    const AnimatorController* c = _bound.get();
    if (!c) return;
    int s = c->FindState(state);
    if (s < 0) {
        WarnOnce("no state", state);
        return;
    }
    // A fade of 0.25 from a state 2 seconds long takes 0.5 seconds. Without a current state the
    // length is 0, which makes it a cut.
    float length = _state >= 0 ? c->states[static_cast<size_t>(_state)].length : 0.0f;
    _next = -1;
    StartTransition(s, std::max(0.0f, normalizedTransitionDuration) * length);
}

// The view points into the controller's own string, so it must not outlive the controller.
std::string_view Animator::currentStateName() const {
    const_cast<Animator*>(this)->EnsureBound();
    const AnimatorController* c = _bound.get();
    if (!c || _state < 0) return {};
    return c->states[static_cast<size_t>(_state)].name;
}

std::string_view Animator::nextStateName() const {
    const_cast<Animator*>(this)->EnsureBound();
    const AnimatorController* c = _bound.get();
    if (!c || _next < 0) return {};
    return c->states[static_cast<size_t>(_next)].name;
}

float Animator::normalizedTime() const {
    return _state >= 0 ? _time : 0.0f;
}

// Marks the state fresh, so that an event exactly at the starting time still fires on the next
// step.
void Animator::Enter(int state, float normalizedTime) {
    ++_serial;
    _state = state;
    _time = normalizedTime;
    _prevTime = normalizedTime;
    _fresh = true;
}

// The source stays current while the fade runs; Advance moves both states and swaps them at the
// end. A duration of 0 or less enters the target directly.
void Animator::StartTransition(int to, float duration) {
    if (duration <= 0.0f) {
        Enter(to, 0.0f);
        return;
    }
    ++_serial;
    _next = to;
    _nextTime = 0.0f;
    _nextFresh = true;
    _transitionElapsed = 0.0f;
    _transitionDuration = duration;
}

// Normalised time gained per second: a 2 second clip at speed 1 gives 0.5, and a speed parameter
// of 3 makes that 1.5. The length must not be 0.
float Animator::StateRate(int state) const {
    const AnimatorState& s = _bound->states[static_cast<size_t>(state)];
    float rate = s.speed / s.length;
    if (s.speedParameterIndex >= 0) rate *= _params[static_cast<size_t>(s.speedParameterIndex)].f;
    return rate;
}

void Animator::CallEvent(const std::string& function) {
    _receivers.clear();
    // Works from a list of references because a called operation may add or remove components, and
    // one destroyed meanwhile reads as null. The member vector keeps its capacity between events.
    for (const auto& c : gameObject()->components()) _receivers.emplace_back(c.get());
    bool received = false;
    for (Ref<Component>& r : _receivers)
        if (Component* c = r.get()) {
            bool called = false;
            // An operation that threw was found and called all the same.
            if (!GuardedCall(c, function, [c, &function, &called] { called = c->CallOperation(function); }))
                called = true;
            received |= called;
        }
    _receivers.clear();
    if (!received) WarnOnce("no receiver for the clip event", function);
}

bool Animator::FireEvents(int state, float from, float to, bool fresh) {
    const AnimatorState& s = _bound->states[static_cast<size_t>(state)];
    if (s.events.empty() || to < from || (to == from && !fresh)) return true;
    Ref<Animator> self(this);
    const AnimatorController* c = _bound.get();
    uint32_t serial = _serial;
    // A state that doesn't loop has only pass 0, so its events don't come round again as its time
    // grows beyond 1.
    int firstLoop = s.loop ? std::max(0, static_cast<int>(std::floor(from))) : 0;
    int lastLoop = s.loop ? static_cast<int>(std::floor(to)) : 0;
    for (int k = firstLoop; k <= lastLoop; ++k) {
        for (const AnimationClipEvent& e : s.events) {
            float x = static_cast<float>(k) + e.time;
            bool after = fresh ? x >= from : x > from;
            if (!after || x > to) continue;
            CallEvent(e.function);
            // An event may destroy, deactivate, re-target or switch this animator.
            if (!self || !isActiveAndEnabled() || _bound.get() != c || controller.get() != c ||
                _serial != serial)
                return false;
        }
    }
    return true;
}

// All conditions must hold, so an empty list passes and leaves the decision to the exit time, if
// there is one.
bool Animator::Conditions(const AnimatorTransition& t) const {
    for (const AnimatorCondition& cond : t.conditions) {
        const AnimatorParameter& p = _bound->parameters[static_cast<size_t>(cond.parameter)];
        const Param& v = _params[static_cast<size_t>(cond.parameter)];
        float value = p.type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = value > cond.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = value < cond.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = value == cond.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = value != cond.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitReached(const AnimatorTransition& t) const {
    const AnimatorState& s = _bound->states[static_cast<size_t>(_state)];
    float e = t.exitTime;
    if (!s.loop || e >= 1.0f) return _time >= e;
    // Below 1 the exit point comes round in every loop.
    return Frac(_time) >= e || std::floor(_time - e) > std::floor(_prevTime - e);
}

void Animator::Advance(float dt) {
    EnsureBound();
    const AnimatorController* c = _bound.get();
    if (!c || _state < 0) return;
    float step = dt * speed;

    _prevTime = _time;
    _time += step * StateRate(_state);
    bool fresh = _fresh;
    // Cleared before the events run, since an event that calls Play sets it again for the new
    // state.
    _fresh = false;
    // After a switch, the rest of this step would work on a state or controller that is no longer
    // the one it began with.
    if (!FireEvents(_state, _prevTime, _time, fresh)) return;

    if (_next >= 0) {
        float prevNext = _nextTime;
        _nextTime += step * StateRate(_next);
        bool nextFresh = _nextFresh;
        _nextFresh = false;
        if (!FireEvents(_next, prevNext, _nextTime, nextFresh)) return;
        // Fade time follows dt times the animator's speed, not the states' own rates.
        _transitionElapsed += step;
        if (_transitionElapsed >= _transitionDuration) {
            // The target keeps the time it reached during the fade. Going through Enter would mark
            // it fresh and could repeat an event that has already fired.
            _state = _next;
            _time = _nextTime;
            _prevTime = _nextTime;
            _next = -1;
        }
        return;
    }

    // Transitions from any state first, then the current state's, each in declared order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : c->transitions) {
            if (pass == 0 ? t.from != -1 : t.from != _state) continue;
            if (pass == 0 && !t.canTransitionToSelf && t.to == _state) continue;
            if (!Conditions(t)) continue;
            if (t.hasExitTime && !ExitReached(t)) continue;
            // Triggers are used up only once the transition really starts; one still waiting for
            // its exit time keeps them set.
            for (const AnimatorCondition& cond : t.conditions)
                if (c->parameters[static_cast<size_t>(cond.parameter)].type == AnimatorParameterType::Trigger)
                    _params[static_cast<size_t>(cond.parameter)].b = false;
            StartTransition(t.to, t.duration);
            return;
        }
    }
}

// ---- System ------------------------------------------------------------------------------------

AnimationSystem::AnimationSystem(Engine& engine) : _engine(engine) {
    _engine.AddPhaseHandler(FramePhase::Animation, [this] {
        float dt = _engine.time().deltaTime;
        // Events may enable or disable animators, which changes _animators during the loop. The
        // copy keeps the iteration valid, destroyed animators read as null, and those added now
        // wait for the next frame.
        _snapshot.assign(_animators.begin(), _animators.end());
        for (Ref<Animator>& a : _snapshot)
            if (Animator* animator = a.get(); animator && animator->isActiveAndEnabled())
                animator->Advance(dt);
        _snapshot.clear();
    });
}

// A second entry would advance the animator twice per frame.
void AnimationSystem::Add(Animator* a) {
    if (std::find(_animators.begin(), _animators.end(), a) == _animators.end()) _animators.push_back(a);
}

// Erasing in place keeps the others in the order they were enabled. The list holds plain pointers,
// so an animator has to leave it before it is destroyed.
void AnimationSystem::Remove(Animator* a) {
    auto it = std::find(_animators.begin(), _animators.end(), a);
    if (it != _animators.end()) _animators.erase(it);
}

}  // namespace engine
