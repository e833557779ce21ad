#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/sdk/AdMediation.h"

namespace engine {

/// Scripts the attribution stand-in. Times are real seconds.
struct AttributionSettings {
    /// What the deferred deep-link request answers (text keys and values).
    std::map<std::string, std::string> deepLinkData{{"ad_network", "organic"}, {"is_first_session", "true"}};
    float deepLinkLatency = 0.5f;
    /// Deliver the deep link on a thread of its own instead of the main thread, as the real SDK may.
    bool deepLinkOnWorkerThread = false;
};

/// The attribution SDK's instance for one API key.
class AttributionClient : public std::enable_shared_from_this<AttributionClient> {
public:
    explicit AttributionClient(std::string apiKey) : _apiKey(std::move(apiKey)) {}

    void SetCustomerUserId(const std::string& id);
    /// Reports the install or the session start.
    void Connect();
    /// Asks for the deferred deep-link data; `callback` gets it on a later frame.
    void GetDeeplink(std::function<void(const std::map<std::string, std::string>&)> callback);
    /// From now on every paid impression of the mediation SDK is recorded as advert revenue.
    void SubscribeAdMediationImpressions();
    void SendEvent(const std::string& name);
    void OptIn();
    void OptOut();

    const std::string& apiKey() const { return _apiKey; }
    const std::string& customerUserId() const { return _customerUserId; }
    int connects() const { return _connects; }
    /// Opted out of tracking: events are still recorded here but marked as not sent.
    bool optedOut() const { return _optedOut; }
    /// Custom events sent while opted in, in order.
    const std::vector<std::string>& events() const { return _events; }
    /// Impressions received through the subscription.
    const std::vector<AdInfo>& revenues() const { return _revenues; }

private:
    std::string _apiKey;
    std::string _customerUserId;
    int _connects = 0;
    bool _optedOut = false;
    bool _subscribed = false;
    std::vector<std::string> _events;
    std::vector<AdInfo> _revenues;
};

/// Stand-in for the attribution SDK. Calls are recorded in `SdkLog` under "Attribution".
class AttributionSdk : public EngineModule {
public:
    explicit AttributionSdk(Engine&) {}

    static AttributionSdk& Get() { return Engine::Current().Module<AttributionSdk>(); }

    AttributionSettings settings;

    /// The instance for `apiKey`: the same one for every call with that key.
    std::shared_ptr<AttributionClient> GetInstance(const std::string& apiKey);
    /// The instance made for `apiKey`, or nullptr.
    std::shared_ptr<AttributionClient> Find(const std::string& apiKey) const;

private:
    std::map<std::string, std::shared_ptr<AttributionClient>> _clients;
};

}  // namespace engine
