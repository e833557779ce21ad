#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RecentEntries.h"

namespace engine {

/// One call made into an SDK stand-in.
struct SdkCall {
    std::string sdk;     // "AdMediation", "HeaderBidding", "Analytics", "Attribution", "Social", "Haptics"
    std::string call;    // the operation's name, "LoadRewardedAd"
    std::string detail;  // its arguments, as text
    int frame = 0;
};

/// Every call the game made into the SDK stand-ins of one engine, in order (tests read it).
class SdkLog : public EngineModule {
public:
    explicit SdkLog(Engine& engine) : _engine(engine) {}

    void Record(std::string_view sdk, std::string_view call, std::string detail = {});
    /// The latest calls, oldest first (at most the engine's `recorderCapacity`).
    const RecentEntries<SdkCall>& calls() const { return _calls; }
    /// Calls of `call` to `sdk` (any call when `call` is empty).
    int Count(std::string_view sdk, std::string_view call = {}) const;
    /// The last call of `call` to `sdk`, or nullptr.
    const SdkCall* Last(std::string_view sdk, std::string_view call) const;
    void Clear() { _calls.clear(); }

    static SdkLog& Get() { return Engine::Current().Module<SdkLog>(); }

private:
    Engine& _engine;
    RecentEntries<SdkCall> _calls;
};

}  // namespace engine
