#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RecentEntries.h"

namespace engine {

/// One parameter of an analytics event: a name and a text, floating-point or integer value.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double, int64_t> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
};

/// An event as the SDK received it.
struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // in the order given
    /// Collection was on when it was logged; events logged while it is off are not sent.
    bool collected = false;
};

/// The answer of the dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

/// Scripts the analytics stand-in. Times are real seconds.
struct AnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    float dependencyCheckLatency = 0.3f;
    /// Collection at start, before anything switches it.
    bool collectionEnabledAtStart = true;
    /// Run the dependency check's continuation on a thread of its own instead of the main thread, as
    /// the real SDK may.
    bool dependencyCheckOnWorkerThread = false;
};

/// Stand-in for the analytics SDK: named events with ordered parameters, the asynchronous dependency
/// check and the collection switch. Like the real SDK it drops an event whose name is not 1 to 40
/// letters, digits and underscores starting with a letter, or that has more than 25 parameters, with a
/// warning. Calls are recorded in `SdkLog` under "Analytics".
class AnalyticsSdk : public EngineModule {
public:
    explicit AnalyticsSdk(Engine&) {}

    static AnalyticsSdk& Get() { return Engine::Current().Module<AnalyticsSdk>(); }

    AnalyticsSettings settings;

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters);
    /// Checks (and would fix) the SDK's dependencies; `done` gets the scripted status on a later frame.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void SetAnalyticsCollectionEnabled(bool enabled);
    bool collectionEnabled() const {
        return _collectionSet ? _collection : settings.collectionEnabledAtStart;
    }

    /// The latest events accepted, in order (also those logged while collection was off; at most the
    /// engine's `recorderCapacity`).
    const RecentEntries<AnalyticsEvent>& events() const { return _events; }
    /// Accepted events of that name.
    int Count(const std::string& name) const;
    /// The last accepted event of that name, or nullptr.
    const AnalyticsEvent* Last(const std::string& name) const;

private:
    bool _collection = true;
    bool _collectionSet = false;
    RecentEntries<AnalyticsEvent> _events;
};

}  // namespace engine
