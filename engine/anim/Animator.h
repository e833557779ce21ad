#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

/// Plays the state machine of an `AnimatorController` on its object, once per frame in the Animation
/// phase (after Update) in scaled time times `speed`. Clip events call operations by name on the
/// object's components (`Component::CallOperation`); a name that no component registers is an error
/// in the log. Disabled, it neither advances nor fires events; parameters can still be set. When the
/// object is deactivated it returns to its default state and parameter values on the next activation
/// (unless `keepAnimatorStateOnDisable`). Unknown parameter or state names are reported once per name.
class Animator : public Component {
public:
    /// The controller asset (a reference by resource path in data).
    Ref<AnimatorController> controller;
    /// Playback speed multiplier (0 stops the animation, events included).
    float speed = 1.0f;
    bool keepAnimatorStateOnDisable = false;

    bool ReceivesFrameHooks() const override { return false; }
    bool ResetForReuse() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// Sets the controller and starts it from its default state.
    void SetController(AnimatorController* c);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    /// Switches to `state` at once, at `normalizedTime` of its clip, ending any transition.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    /// Cross-fades to `state` over `normalizedTransitionDuration` times the current state's length;
    /// the state becomes current when the fade ends (at once for 0).
    void CrossFade(std::string_view state, float normalizedTransitionDuration);
    /// Back to the default state at time 0 with every parameter at its default.
    void Rebind();

    /// The current state's name (the source state during a transition); empty without a controller.
    std::string_view currentStateName() const;
    bool IsInState(std::string_view state) const { return currentStateName() == state; }
    bool IsInTransition() const { return _next >= 0; }
    /// The state a transition leads to, empty when none runs.
    std::string_view nextStateName() const;
    /// Normalised time of the current state (1 per clip length; keeps growing while it loops).
    float normalizedTime() const;

    /// One animation step of `dt` seconds (scaled time, before `speed`). Called by the engine.
    void Advance(float dt);

private:
    struct Param {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    void EnsureBound();
    int FindParam(std::string_view name, AnimatorParameterType type) const;
    /// The parameter of that name and type (binding the controller first), or nullptr after a warning.
    Param* ParamFor(std::string_view name, AnimatorParameterType type) const;
    void WarnOnce(std::string_view kind, std::string_view name) const;
    void CallEvent(const std::string& function);
    void Enter(int state, float normalizedTime);
    float StateRate(int state) const;
    /// Fires the events of `state` in the normalised interval (from, to]; [from, to] when `fresh`.
    /// False when an event call disabled, destroyed or switched this animator.
    bool FireEvents(int state, float from, float to, bool fresh);
    bool Conditions(const AnimatorTransition& t) const;
    bool ExitReached(const AnimatorTransition& t) const;
    void StartTransition(int to, float duration);

    Ref<AnimatorController> _bound;
    std::vector<Param> _params;
    int _state = -1;
    float _time = 0.0f;  // normalised
    bool _fresh = true;
    float _prevTime = 0.0f;
    int _next = -1;
    float _nextTime = 0.0f;
    bool _nextFresh = true;
    float _transitionElapsed = 0.0f;
    float _transitionDuration = 0.0f;
    bool _rebindOnEnable = false;
    uint32_t _serial = 0;  // changes whenever the state or transition changes
    mutable std::vector<std::string> _warned;
    std::vector<Ref<Component>> _receivers;
};

/// Advances the animators in the Animation phase, in the order they were enabled.
class AnimationSystem : public EngineModule {
public:
    explicit AnimationSystem(Engine& engine);
    /// Registration of the enabled animators (their OnEnable and OnDisable call these).
    void Add(Animator* a);
    void Remove(Animator* a);

private:
    Engine& _engine;
    std::vector<Animator*> _animators;
    std::vector<Ref<Animator>> _snapshot;
};

}  // namespace engine
