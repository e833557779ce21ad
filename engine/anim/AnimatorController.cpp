/*
 * Turns JSON into a checked `AnimatorController` and keeps loaded controllers by resource path.
 * `Load` looks in the library first; on a miss it reads the file and hands the text to `FromText`,
 * which parses it and passes the JSON to `FromJson`, where `Read` does the checking. Names become
 * vector indices during reading, so parameters come before states and states before transitions.
 * Any bad entry throws `ReadError`, which `FromJson` turns into a null result and a message.
 * Because states and conditions hold indices, reordering `parameters` or `states` afterwards would
 * redirect them.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<AnimatorController> kControllerType{"AnimatorController"};

using json = nlohmann::json;

// Thrown inside the reader only, caught in FromJson: the message is the whole error.
struct ReadError {
    std::string message;
};

// Marked `[[noreturn]]` so that functions such as `ParseType` may end in a call to it without
// returning a value. Callers build the whole message, location included, because nothing is added
// on the way up.
[[noreturn]] void Fail(std::string message) {
    throw ReadError{std::move(message)};
}

// Reads an optional value. An absent key and an explicit null both give `fallback`, while a value
// that doesn't convert to `T` is an error instead of silently becoming the fallback.
template <class T>
T Get(const json& j, const char* key, T fallback, const std::string& where) {
    // On a value that isn't an object `find` returns `end()`, so a malformed list entry such as a
    // bare number acts like an object without keys and then fails at its first required string.
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        Fail(fmt::format("{}: '{}' has the wrong type", where, key));
    }
}

// Absent, non-string and empty values all get the same "is missing" error, so names that pass
// through here are never empty.
std::string RequiredString(const json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
        Fail(fmt::format("{}: '{}' is missing", where, key));
    return it->get<std::string>();
}

const json& ArrayOrEmpty(const json& j, const char* key, const std::string& where) {
    // Static because the function returns a reference: a local array would be gone by the time the
    // caller loops over it.
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return empty;
    if (!it->is_array()) Fail(fmt::format("{}: '{}' must be a list", where, key));
    return *it;
}

// The match is exact and case-sensitive: "float" is an error, not `Float`.
AnimatorParameterType ParseType(const std::string& s, const std::string& where) {
    if (s == "Float") return AnimatorParameterType::Float;
    if (s == "Int") return AnimatorParameterType::Int;
    if (s == "Bool") return AnimatorParameterType::Bool;
    if (s == "Trigger") return AnimatorParameterType::Trigger;
    Fail(fmt::format("{}: unknown parameter type '{}'", where, s));
}

AnimatorConditionMode ParseMode(const std::string& s, const std::string& where) {
    if (s == "If") return AnimatorConditionMode::If;
    if (s == "IfNot") return AnimatorConditionMode::IfNot;
    if (s == "Greater") return AnimatorConditionMode::Greater;
    if (s == "Less") return AnimatorConditionMode::Less;
    if (s == "Equals") return AnimatorConditionMode::Equals;
    if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
    Fail(fmt::format("{}: unknown condition mode '{}'", where, s));
}

// Fills `c` in place and throws at the first fault, which leaves it partly filled. The caller must
// discard it then, as `FromJson` does.
void Read(AnimatorController& c, const json& root, std::string_view source) {
    std::string file(source);
    if (!root.is_object()) Fail(fmt::format("{}: the controller must be a JSON object", file));

    const json& params = ArrayOrEmpty(root, "parameters", file);
    for (size_t i = 0; i < params.size(); ++i) {
        std::string where = fmt::format("{}: parameters[{}]", file, i);
        AnimatorParameter p;
        p.name = RequiredString(params[i], "name", where);
        p.type = ParseType(Get<std::string>(params[i], "type", "Float", where), where);
        // `p` isn't in the list yet, so a hit can only be an earlier entry. Unique names are what
        // make the first match of `FindParameter` the only one.
        if (c.FindParameter(p.name) >= 0)
            Fail(fmt::format("{}: parameter '{}' is declared twice", where, p.name));
        // The declared type decides how "default" is read: for a Bool, `"default": 1` fails with
        // the wrong type, while for an Int it is fine. A trigger has no default, so the key is not
        // looked at.
        switch (p.type) {
            case AnimatorParameterType::Float:
                p.defaultFloat = Get<float>(params[i], "default", 0.0f, where);
                break;
            case AnimatorParameterType::Int:
                p.defaultInt = Get<int>(params[i], "default", 0, where);
                break;
            case AnimatorParameterType::Bool:
                p.defaultBool = Get<bool>(params[i], "default", false, where);
                break;
            case AnimatorParameterType::Trigger:
                break;
        }
        c.parameters.push_back(std::move(p));
    }

    const json& states = ArrayOrEmpty(root, "states", file);
    // At least one state is required, which also makes index 0 a valid default state below.
    if (states.empty()) Fail(fmt::format("{}: the controller has no state", file));
    for (size_t i = 0; i < states.size(); ++i) {
        std::string where = fmt::format("{}: states[{}]", file, i);
        AnimatorState s;
        s.name = RequiredString(states[i], "name", where);
        if (c.FindState(s.name) >= 0) Fail(fmt::format("{}: state '{}' is declared twice", where, s.name));
        s.length = Get<float>(states[i], "length", 1.0f, where);
        // Written as a negated comparison so that NaN would be refused along with zero and
        // negative lengths.
        if (!(s.length > 0.0f)) Fail(fmt::format("{}: state '{}' needs a length above 0", where, s.name));
        s.speed = Get<float>(states[i], "speed", 1.0f, where);
        s.loop = Get<bool>(states[i], "loop", true, where);
        s.speedParameter = Get<std::string>(states[i], "speedParameter", "", where);
        if (!s.speedParameter.empty()) {
            // Resolved here once, so the name must belong to a parameter already read. The type
            // check matters as much as the lookup: an Int parameter of that name is refused too.
            s.speedParameterIndex = c.FindParameter(s.speedParameter);
            if (s.speedParameterIndex < 0 ||
                c.parameters[static_cast<size_t>(s.speedParameterIndex)].type != AnimatorParameterType::Float)
                Fail(fmt::format("{}: speed parameter '{}' is not a float parameter", where,
                                 s.speedParameter));
        }
        const json& events = ArrayOrEmpty(states[i], "events", where);
        for (size_t e = 0; e < events.size(); ++e) {
            std::string whereEvent = fmt::format("{}.events[{}]", where, e);
            AnimationClipEvent ev;
            ev.time = Get<float>(events[e], "time", 0.0f, whereEvent);
            ev.function = RequiredString(events[e], "function", whereEvent);
            // Both ends are allowed: 0 and 1 pass, 1.2 fails.
            if (ev.time < 0.0f || ev.time > 1.0f)
                Fail(fmt::format("{}: time must be within 0..1", whereEvent));
            s.events.push_back(std::move(ev));
        }
        // Keeps the order by time that `AnimatorState::events` promises, whatever the order in the
        // file. The sort is stable, so events at the same time stay in file order.
        std::stable_sort(
            s.events.begin(), s.events.end(),
            [](const AnimationClipEvent& a, const AnimationClipEvent& b) { return a.time < b.time; });
        c.states.push_back(std::move(s));
    }

    std::string def = Get<std::string>(root, "defaultState", "", file);
    // Without a "defaultState" the first state in the file is used. A name that isn't found gives
    // -1 and fails on the next line.
    c.defaultState = def.empty() ? 0 : c.FindState(def);
    if (c.defaultState < 0) Fail(fmt::format("{}: default state '{}' does not exist", file, def));

    const json& transitions = ArrayOrEmpty(root, "transitions", file);
    for (size_t i = 0; i < transitions.size(); ++i) {
        std::string where = fmt::format("{}: transitions[{}]", file, i);
        const json& tj = transitions[i];
        AnimatorTransition t;
        std::string from = Get<std::string>(tj, "from", "Any", where);
        // -1 has two meanings here: the wildcard source, and a failed lookup. The next line tells
        // them apart by testing the text again. "Any" is compared before the state names, so it
        // always means the wildcard.
        t.from = from == "Any" ? -1 : c.FindState(from);
        if (t.from < 0 && from != "Any") Fail(fmt::format("{}: state '{}' does not exist", where, from));
        std::string to = RequiredString(tj, "to", where);
        t.to = c.FindState(to);
        if (t.to < 0) Fail(fmt::format("{}: state '{}' does not exist", where, to));
        t.hasExitTime = Get<bool>(tj, "hasExitTime", false, where);
        t.exitTime = Get<float>(tj, "exitTime", 0.75f, where);
        // A negative duration becomes 0, a cut, instead of an error.
        t.duration = std::max(0.0f, Get<float>(tj, "duration", 0.25f, where));
        t.canTransitionToSelf = Get<bool>(tj, "canTransitionToSelf", true, where);
        const json& conditions = ArrayOrEmpty(tj, "conditions", where);
        for (size_t k = 0; k < conditions.size(); ++k) {
            std::string whereCond = fmt::format("{}.conditions[{}]", where, k);
            AnimatorCondition cond;
            std::string param = RequiredString(conditions[k], "parameter", whereCond);
            cond.parameter = c.FindParameter(param);
            if (cond.parameter < 0) Fail(fmt::format("{}: parameter '{}' does not exist", whereCond, param));
            cond.mode = ParseMode(Get<std::string>(conditions[k], "mode", "If", whereCond), whereCond);
            cond.threshold = Get<float>(conditions[k], "threshold", 0.0f, whereCond);
            AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
            // Flags (Bool, Trigger) go only with If and IfNot, numbers only with the four
            // comparisons. A condition on a Float parameter that omits "mode" gets If, so `flag`
            // is false, `flagMode` is true and the file is refused.
            bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            bool flagMode =
                cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            if (flag != flagMode) Fail(fmt::format("{}: mode does not fit parameter '{}'", whereCond, param));
            t.conditions.push_back(cond);
        }
        // With neither a condition nor an exit time, nothing would say when the transition should
        // start.
        if (t.conditions.empty() && !t.hasExitTime)
            Fail(fmt::format("{}: a transition needs a condition or an exit time", where));
        c.transitions.push_back(std::move(t));
    }
}
}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                 std::string_view source,
                                                                 std::string& error) {
    // Owned locally until reading succeeds, so the early return on an error destroys the partly
    // filled controller.
    auto controller = std::make_unique<AnimatorController>();
    controller->SetName(std::string(source));
    try {
        Read(*controller, json, source);
    } catch (const ReadError& e) {
        error = e.message;
        return nullptr;
    }
    // Clears text left from an earlier call, so the caller can reuse one string.
    error.clear();
    return controller;
}

std::unique_ptr<AnimatorController> AnimatorController::FromText(std::string_view text,
                                                                 std::string_view source,
                                                                 std::string& error) {
    // The last argument turns parser exceptions off; bad text gives a discarded value, tested
    // next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = fmt::format("{}: not valid JSON", source);
        return nullptr;
    }
    return FromJson(j, source, error);
}

// Linear search for an exact name, -1 when there is none. `Read` also calls it while the list is
// still growing, and then it sees only the entries added so far.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---- Library -----------------------------------------------------------------------------------

AnimatorController* AnimatorControllerLibrary::Load(std::string_view resourcePath) {
    AnimatorControllerLibrary& lib = Engine::Current().Module<AnimatorControllerLibrary>();
    // Only successful loads are stored, so a missing or faulty file is read and logged again on
    // the next request.
    if (AnimatorController* found = lib.Find(resourcePath)) return found;
    std::filesystem::path file =
        lib._engine.settings().assetsDir / "Resources" / (std::string(resourcePath) + ".json");
    std::ifstream in(file);
    if (!in) {
        Log::Error("Animator controller '{}' not found ({})", resourcePath, file.string());
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // The full file path is the source, so it becomes the controller's name and the start of each
    // error message.
    auto controller = AnimatorController::FromText(text.str(), file.string(), error);
    if (!controller) {
        Log::Error("Animator controller '{}' couldn't be loaded: {}", resourcePath, error);
        return nullptr;
    }
    return lib.Add(std::string(resourcePath), std::move(controller));
}

// Adding under a path already in use destroys the controller held there, so raw pointers to it
// must not be used afterwards.
AnimatorController* AnimatorControllerLibrary::Add(std::string resourcePath,
                                                   std::unique_ptr<AnimatorController> controller) {
    for (auto& [path, owned] : _loaded) {
        if (path == resourcePath) {
            owned = std::move(controller);
            return owned.get();
        }
    }
    // Growth of the vector moves the owning pointers, not the controllers, so pointers returned
    // earlier stay valid.
    _loaded.emplace_back(std::move(resourcePath), std::move(controller));
    return _loaded.back().second.get();
}

AnimatorController* AnimatorControllerLibrary::Find(std::string_view resourcePath) const {
    for (const auto& [path, owned] : _loaded)
        if (path == resourcePath) return owned.get();
    return nullptr;
}

}  // namespace engine
