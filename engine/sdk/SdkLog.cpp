/*
 * Stores calls with their frame number, bounded by the recorder capacity, and answers queries by
 * scanning what is still kept.
 */
#include "engine/sdk/SdkLog.h"

namespace engine {

void SdkLog::Record(std::string_view sdk, std::string_view call, std::string detail) {
    _calls.Add(SdkCall{std::string(sdk), std::string(call), std::move(detail), _engine.time().frameCount},
               _engine.settings().recorderCapacity);
}

int SdkLog::Count(std::string_view sdk, std::string_view call) const {
    int n = 0;
    for (const SdkCall& c : _calls)
        if (c.sdk == sdk && (call.empty() || c.call == call)) ++n;
    return n;
}

// Searches from the newest entry back. An empty `call` is no wildcard here, unlike in `Count`.
const SdkCall* SdkLog::Last(std::string_view sdk, std::string_view call) const {
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it)
        if (it->sdk == sdk && it->call == call) return &*it;
    return nullptr;
}

}  // namespace engine
