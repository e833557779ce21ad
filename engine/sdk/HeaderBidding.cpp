/*
 * Records the header-bidding setup and answers video bid requests from scripted settings. The game
 * initializes the module, creates a request, attaches its handlers and calls `LoadAd`; one of the
 * two events then fires from the callback queue after the bid latency.
 */
#include "engine/sdk/HeaderBidding.h"

#include "engine/platform/CallbackQueue.h"
#include "engine/sdk/SdkLog.h"

namespace engine {

namespace {
constexpr const char* kSdk = "HeaderBidding";
}

void HeaderBiddingSdk::Initialize(const std::string& appId) {
    SdkLog::Get().Record(kSdk, "Initialize", appId);
    _appId = appId;
    // An empty id leaves the SDK uninitialized, even after an earlier successful call.
    _initialized = !appId.empty();
}

void HeaderBiddingSdk::SetMediationNetwork(const std::string& network) {
    SdkLog::Get().Record(kSdk, "SetMediationNetwork", network);
    _network = network;
}

void HeaderBiddingSdk::SetUseGeoLocation(bool use) {
    SdkLog::Get().Record(kSdk, "SetUseGeoLocation", use ? "true" : "false");
    _geo = use;
}

std::shared_ptr<VideoAdRequest> HeaderBiddingSdk::CreateVideoAdRequest(int width, int height,
                                                                       const std::string& slotId) {
    SdkLog::Get().Record(kSdk, "CreateVideoAdRequest",
                         std::to_string(width) + "x" + std::to_string(height) + " " + slotId);
    return std::make_shared<VideoAdRequest>(width, height, slotId);
}

void VideoAdRequest::LoadAd() {
    SdkLog::Get().Record(kSdk, "LoadAd", _slotId);
    // The flag is not reset after the answer, so another bid needs a new request.
    if (_loading) return;
    _loading = true;
    HeaderBiddingSdk& sdk = HeaderBiddingSdk::Get();
    const HeaderBiddingSettings& s = sdk.settings;
    // The outcome is settled now, not when the answer is due: initializing during the latency does
    // not rescue this request. A missing initialization takes precedence over the scripted error.
    bool ok = s.bidSucceeds && sdk.IsInitialized();
    AdError error = sdk.IsInitialized() ? s.bidError : AdError{-1, "SDK not initialized"};
    BidResponse response{s.bidResponse};
    // The captured shared pointer keeps the request alive until it has answered, which requires
    // that it was created as a shared pointer.
    CallbackQueue::Current().After(s.bidLatency, [self = shared_from_this(), ok, error, response] {
        if (ok) {
            self->onSuccess(response);
        } else {
            self->onFailure(error);
        }
    });
}

}  // namespace engine
