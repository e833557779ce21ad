/*
 * Keeps one client per API key and records what the game does through it: user id, connects,
 * custom events and advert revenue. The module's map shares ownership of the clients with the
 * callers. Deep-link answers come from the scripted settings through the callback queue, and
 * revenue arrives from the mediation SDK's rewarded adverts once a client has subscribed.
 */
#include "engine/sdk/Attribution.h"

#include "engine/platform/CallbackQueue.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/WorkerCallbacks.h"

namespace engine {

namespace {
constexpr const char* kSdk = "Attribution";
}

std::shared_ptr<AttributionClient> AttributionSdk::GetInstance(const std::string& apiKey) {
    // The log shows only whether a key was given, not the key itself.
    SdkLog::Get().Record(kSdk, "GetInstance", apiKey.empty() ? "" : "(key)");
    // Indexing inserts a null pointer for a new key, which the next line fills. `Find` searches
    // instead, so that looking up a key does not add an entry.
    auto& client = _clients[apiKey];
    if (!client) client = std::make_shared<AttributionClient>(apiKey);
    return client;
}

std::shared_ptr<AttributionClient> AttributionSdk::Find(const std::string& apiKey) const {
    auto it = _clients.find(apiKey);
    return it == _clients.end() ? nullptr : it->second;
}

void AttributionClient::SetCustomerUserId(const std::string& id) {
    SdkLog::Get().Record(kSdk, "SetCustomerUserId", id);
    _customerUserId = id;
}

void AttributionClient::Connect() {
    SdkLog::Get().Record(kSdk, "Connect");
    ++_connects;
}

void AttributionClient::GetDeeplink(std::function<void(const std::map<std::string, std::string>&)> callback) {
    SdkLog::Get().Record(kSdk, "GetDeeplink");
    const AttributionSettings& s = AttributionSdk::Get().settings;
    // The data is copied at the request, so later changes to the settings do not reach a pending
    // answer.
    auto deliver = [callback = std::move(callback), data = s.deepLinkData] {
        if (callback) callback(data);
    };
    if (s.deepLinkOnWorkerThread) {
        CallbackQueue::Current().After(s.deepLinkLatency, [deliver = std::move(deliver)]() mutable {
            WorkerCallbacks::Current().Run(std::move(deliver));
        });
    } else {
        CallbackQueue::Current().After(s.deepLinkLatency, std::move(deliver));
    }
}

void AttributionClient::SubscribeAdMediationImpressions() {
    SdkLog::Get().Record(kSdk, "SubscribeAdMediationImpressions");
    // A second subscription would record each impression twice.
    if (_subscribed) return;
    _subscribed = true;
    // The handler holds a weak reference, so the subscription does not keep the client alive and
    // does nothing once it is gone. The client must already be owned by a shared pointer, as those
    // from `GetInstance` are.
    std::weak_ptr<AttributionClient> self = shared_from_this();
    AdMediationSdk::Get().rewarded.onAdRevenuePaid.Add([self](const std::string&, const AdInfo& info) {
        if (auto client = self.lock()) {
            SdkLog::Get().Record(kSdk, "AdRevenue", info.adUnitIdentifier);
            client->_revenues.push_back(info);
        }
    });
}

void AttributionClient::SendEvent(const std::string& name) {
    SdkLog::Get().Record(kSdk, "SendEvent", name);
    // While opted out, the event appears in the call log but not in `events()`.
    if (!_optedOut) _events.push_back(name);
}

void AttributionClient::OptIn() {
    SdkLog::Get().Record(kSdk, "OptIn");
    _optedOut = false;
}

void AttributionClient::OptOut() {
    SdkLog::Get().Record(kSdk, "OptOut");
    _optedOut = true;
}

}  // namespace engine
