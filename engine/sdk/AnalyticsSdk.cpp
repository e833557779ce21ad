/*
 * Logs the calls that send events, check dependencies or switch collection, and stores accepted
 * events for later queries. An event must pass three checks in turn (its name, the number of
 * parameters, each parameter's name) before it is stored, so `Count` and `Last` see accepted
 * events only. The call log is written before these checks and therefore shows dropped events too.
 * The dependency check answers through the callback queue after a scripted delay.
 */
#include "engine/sdk/AnalyticsSdk.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/CallbackQueue.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/WorkerCallbacks.h"

namespace engine {

namespace {
constexpr const char* kSdk = "Analytics";

// The empty test must come before `name[0]` is read. The casts to unsigned char are needed because
// the character tests are undefined for negative values. "level_1" passes, while "1_level" and
// "_level" fail on their first character.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Builds the text for the call log: event "level_up" with level 3 and mode "hard" gives "level_up
// level=3 mode=hard". Values are not quoted or escaped.
std::string Describe(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    std::string text = name;
    for (const AnalyticsParameter& p : parameters) {
        text += " " + p.name + "=";
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    text += v;
                } else {
                    text += fmt::format("{}", v);
                }
            },
            p.value);
    }
    return text;
}
}  // namespace

void AnalyticsSdk::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void AnalyticsSdk::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    SdkLog::Get().Record(kSdk, "LogEvent", Describe(name, parameters));
    if (!ValidName(name)) {
        Log::Warning("Analytics: event name \"{}\" is invalid; the event is dropped", name);
        return;
    }
    if (parameters.size() > 25) {
        Log::Warning("Analytics: event \"{}\" has {} parameters (at most 25); the event is dropped", name,
                     parameters.size());
        return;
    }
    for (const AnalyticsParameter& p : parameters) {
        if (!ValidName(p.name)) {
            Log::Warning("Analytics: parameter name \"{}\" of event \"{}\" is invalid; the event is dropped",
                         p.name, name);
            return;
        }
    }
    // The collection state is stored with the event, so switching it later leaves earlier events
    // as they were.
    _events.Add(AnalyticsEvent{name, std::move(parameters), collectionEnabled()},
                Engine::Current().settings().recorderCapacity);
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    SdkLog::Get().Record(kSdk, "CheckAndFixDependenciesAsync");
    // Copied at the time of the request, so changing the settings during the delay does not alter
    // the answer.
    DependencyStatus status = settings.dependencyStatus;
    auto deliver = [done = std::move(done), status] {
        if (done) done(status);
    };
    // Both routes wait in the callback queue first; the worker route hands over the continuation
    // only after that delay. Its lambda is mutable because `deliver` is moved out of the capture.
    if (settings.dependencyCheckOnWorkerThread) {
        CallbackQueue::Current().After(settings.dependencyCheckLatency, [deliver = std::move(deliver)]() mutable {
            WorkerCallbacks::Current().Run(std::move(deliver));
        });
    } else {
        CallbackQueue::Current().After(settings.dependencyCheckLatency, std::move(deliver));
    }
}

void AnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    SdkLog::Get().Record(kSdk, "SetAnalyticsCollectionEnabled", enabled ? "true" : "false");
    _collection = enabled;
    // From here on the explicit choice outranks `collectionEnabledAtStart`; before the first call,
    // a change to that setting still takes effect.
    _collectionSet = true;
}

int AnalyticsSdk::Count(const std::string& name) const {
    int n = 0;
    for (const AnalyticsEvent& e : _events)
        if (e.name == name) ++n;
    return n;
}

const AnalyticsEvent* AnalyticsSdk::Last(const std::string& name) const {
    for (auto it = _events.rbegin(); it != _events.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

}  // namespace engine
