#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

/// How a transition condition tests its parameter. Bools and triggers use If / IfNot; numbers the
/// comparisons with the condition's threshold.
enum class AnimatorConditionMode { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// A call by name, at a normalised time of a state's clip (0 = its start, 1 = its end), of the
/// operation `function` on every component of the animated object that registers one of that name.
struct AnimationClipEvent {
    float time = 0.0f;
    std::string function;
};

struct AnimatorState {
    std::string name;
    /// Clip length in seconds (> 0).
    float length = 1.0f;
    /// Playback speed of the state, multiplied by the animator's speed and, when set, by the float
    /// parameter `speedParameter`.
    float speed = 1.0f;
    std::string speedParameter;
    bool loop = true;
    std::vector<AnimationClipEvent> events;  // sorted by time
    int speedParameterIndex = -1;
};

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    /// Source state index, or -1 for a transition from any state.
    int from = -1;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    /// With an exit time the transition waits until the source state reaches `exitTime` (normalised;
    /// below 1 it is checked in every loop of a looping state).
    bool hasExitTime = false;
    float exitTime = 0.75f;
    /// Cross-fade duration in seconds (0: a cut).
    float duration = 0.25f;
    /// Transitions from any state: whether they may restart the state they lead to.
    bool canTransitionToSelf = true;
};

/// A state machine of animation states for `Animator`: parameters, states with their clip lengths,
/// speeds and clip events, and transitions on parameters. A data asset read from JSON:
/// {"parameters": [{"name": "Run", "type": "Bool", "default": false}, {"name": "Die", "type": "Trigger"}],
///  "defaultState": "Idle",
///  "states": [{"name": "Idle", "length": 1.2, "speed": 1, "loop": true,
///              "events": [{"time": 0.5, "function": "SoundFootstep"}]}],
///  "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}],
///                   "hasExitTime": false, "exitTime": 0.75, "duration": 0.25}]}
/// "from": "Any" (or omitted) is a transition from any state; condition modes are "If", "IfNot",
/// "Greater", "Less", "Equals", "NotEqual" (with "threshold").
class AnimatorController : public Object {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    /// Reads a controller; on an error returns nullptr and sets `error` to a message naming `source`
    /// and the faulty entry.
    static std::unique_ptr<AnimatorController> FromJson(const nlohmann::json& json, std::string_view source,
                                                        std::string& error);
    /// The same from JSON text (a parse error is an error too).
    static std::unique_ptr<AnimatorController> FromText(std::string_view text, std::string_view source,
                                                        std::string& error);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
};

/// Owns the controllers loaded by resource path, for the life of the engine. A controller is the file
/// "<assets>/Resources/<path>.json".
class AnimatorControllerLibrary : public EngineModule {
public:
    explicit AnimatorControllerLibrary(Engine& engine) : _engine(engine) {}

    /// The controller at `resourcePath` (loaded once); nullptr with an error in the log when it is
    /// missing or bad.
    static AnimatorController* Load(std::string_view resourcePath);
    /// Keeps a controller made elsewhere (tests, generated content) under `resourcePath`.
    AnimatorController* Add(std::string resourcePath, std::unique_ptr<AnimatorController> controller);
    AnimatorController* Find(std::string_view resourcePath) const;

private:
    Engine& _engine;
    std::vector<std::pair<std::string, std::unique_ptr<AnimatorController>>> _loaded;
};

}  // namespace engine
