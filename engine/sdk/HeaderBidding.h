#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/sdk/AdMediation.h"

namespace engine {

/// A winning bid: the response text the mediation SDK is given.
struct BidResponse {
    std::string text;
};

/// Scripts the header-bidding stand-in. Times are real seconds.
struct HeaderBiddingSettings {
    bool bidSucceeds = true;
    float bidLatency = 0.3f;
    std::string bidResponse = "standin_bid";
    AdError bidError{-1, "No bid"};
};

/// A video bid request for one slot; keep it alive until it answers (the SDK keeps it too).
class VideoAdRequest : public std::enable_shared_from_this<VideoAdRequest> {
public:
    VideoAdRequest(int width, int height, std::string slotId)
        : _width(width), _height(height), _slotId(std::move(slotId)) {}

    Event<const BidResponse&> onSuccess;
    Event<const AdError&> onFailure;

    /// Asks for a bid: `onSuccess` or `onFailure` on a later frame. Once per request.
    void LoadAd();

    int width() const { return _width; }
    int height() const { return _height; }
    const std::string& slotId() const { return _slotId; }

private:
    int _width, _height;
    std::string _slotId;
    bool _loading = false;
};

/// Stand-in for the header-bidding SDK whose bids the mediation SDK consumes. Calls are recorded in
/// `SdkLog` under "HeaderBidding".
class HeaderBiddingSdk : public EngineModule {
public:
    explicit HeaderBiddingSdk(Engine&) {}

    static HeaderBiddingSdk& Get() { return Engine::Current().Module<HeaderBiddingSdk>(); }

    HeaderBiddingSettings settings;

    void Initialize(const std::string& appId);
    bool IsInitialized() const { return _initialized; }
    const std::string& appId() const { return _appId; }
    /// The network that consumes the bids.
    void SetMediationNetwork(const std::string& network);
    const std::string& mediationNetwork() const { return _network; }
    void SetUseGeoLocation(bool use);
    bool useGeoLocation() const { return _geo; }

    /// A new video request of `width` by `height` for `slotId`.
    std::shared_ptr<VideoAdRequest> CreateVideoAdRequest(int width, int height, const std::string& slotId);

private:
    bool _initialized = false;
    bool _geo = false;
    std::string _appId, _network;
};

}  // namespace engine
