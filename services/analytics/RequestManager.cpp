/*
 * Builds addresses for the services API, sends GET and POST requests and hands their results back
 * through callbacks. A request with a callback waits in _requests until Update finds it finished
 * and Deliver calls it with the text, or with no value on failure. While the API root is empty
 * nothing is sent, but callbacks are still queued and answered the same way. The advertising
 * identifier is fetched once at Start and kept by the data manager, where the getters read it.
 */
#include "services/analytics/RequestManager.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/data/KVDataManager.h"

namespace {
const engine::TypeRegistration<RequestManager, BaseManager> kType{"RequestManager"};

// A function-local static is built on first use, so the root is usable even from other static
// initialisers.
std::string& Root() {
    static std::string root;
    return root;
}
// Once this callback has run, requests are refused until SetApiRoot gives a root again.
const engine::StaticReset kReset{[] { Root().clear(); }};
}  // namespace

const std::string& RequestManager::ApiRoot() {
    return Root();
}

void RequestManager::SetApiRoot(std::string root) {
    Root() = std::move(root);
}

void RequestManager::Awake() {
    KVMANAGER->SetSlot(this);
}

void RequestManager::Start() {
    if (ApiRoot().empty())
        KVConfig::LogWarning("[Request] no API root configured: nothing is sent to the services API");
    RequestAdvertisingId();
}

void RequestManager::RequestAdvertisingId() {
    // The answer comes later, possibly after this manager is gone, so the callback holds a Ref and
    // tests it before use. An empty id is ignored and leaves the stored one untouched.
    engine::Ref<RequestManager> self(this);
    engine::Platform::RequestAdvertisingIdentifierAsync(
        [self](const std::string& id, bool /*trackingEnabled*/, const std::string& /*error*/) {
            if (!self || id.empty()) return;
            self->KVMANAGER->dataManager()->SetAdvertisingId(id);
        });
}

// Joins root, "/v" with VERSION, and path with single slashes, so the root should not end in a
// slash nor the path begin with one.
std::string RequestManager::GetUrlEmpty(std::string_view path) const {
    std::string url = ApiRoot();
    url += "/v";
    url += std::to_string(VERSION);
    url += '/';
    url += path;
    return url;
}

std::string RequestManager::GetUrl(std::string_view path, std::string_view gets) const {
    std::string url = GetUrlEmpty(path);
    // Each pair carries its own leading "&", even the first after "?". The text in gets is
    // appended unencoded, so it must bring its "&" and be encoded by the caller.
    url += "?&game_key=" + engine::UrlEncode(GetGameKey());
    url += "&game_version=" + engine::UrlEncode(GetGameVersion());
    url += "&game_ab_testing=" + engine::UrlEncode(GetGameAbTesting());
    url += "&device_platform=" + engine::UrlEncode(std::to_string(GetDevicePlatform()));
    url += "&device_key=" + engine::UrlEncode(GetDeviceKey());
    url += "&device_advertising_id=" + engine::UrlEncode(GetAdvertisingId());
    url += gets;
    return url;
}

// Returns true when the request must not be sent. Only then is action moved from, which is why it
// comes by reference: on false the caller still owns it and passes it to Watch.
bool RequestManager::Refused(const std::string& uri, OnComplete& action) {
    if (!ApiRoot().empty()) return false;
    if (RequestLogs()) DebugLog("[REFUSED] " + uri);
    // The caller still gets its answer, on a later frame, as for any failed request.
    if (action) _requests.push_back({nullptr, std::move(action)});
    return true;
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
    if (Refused(uri, action)) return;
    auto request = engine::HttpRequest::Post(uri, data, "application/json");
    request->Send();
    Watch(std::move(request), std::move(action));
    if (RequestLogs()) DebugLog("[POST] " + uri + " = " + data);
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
    if (Refused(uri, action)) return;
    auto request = engine::HttpRequest::Get(uri);
    request->Send();
    Watch(std::move(request), std::move(action));
    if (RequestLogs()) DebugLog("[GET] " + uri);
}

void RequestManager::Watch(std::shared_ptr<engine::HttpRequest> request, OnComplete action) {
    // Without a callback nothing is queued and the result is never looked at; this also means
    // Deliver can call action without a test.
    if (action) _requests.push_back({std::move(request), std::move(action)});
}

// Delivers the first finished entry in queue order, passing over those still running: with A
// running and B and C done, B is answered now. A refused entry has no request and counts as
// finished.
void RequestManager::Update() {
    for (size_t i = 0; i < _requests.size(); ++i) {
        if (_requests[i].request && !_requests[i].request->isDone()) continue;
        // Moved out and erased before the callback runs, because the callback may send another
        // request and so change _requests.
        Pending done = std::move(_requests[i]);
        _requests.erase(_requests.begin() + static_cast<std::ptrdiff_t>(i));
        Deliver(done);
        return;  // one result per frame
    }
}

void RequestManager::Deliver(Pending& pending) {
    const engine::HttpRequest* request = pending.request.get();
    if (!request) {
        pending.action(std::nullopt);
        return;
    }
    if (request->result() != engine::HttpResult::Success) {
        if (RequestLogs())
            DebugLog(std::string("[") + engine::HttpRequest::kTypeName + "][ERROR] " + request->url() + " " +
                     request->error());
        pending.action(std::nullopt);
        return;
    }
    // An empty body still counts as success and arrives as an empty text, distinct from no value.
    pending.action(request->text());
}

bool RequestManager::RequestLogs() const {
    const KVConfig* config = KVMANAGER ? KVMANAGER->kvConfig.get() : nullptr;
    return config && config->HasLog(KVConfig::KVLogCategories::LKRequests);
}

void RequestManager::DebugLog(std::string_view message) const {
    engine::Log::Info("[KV - Request]{}", message);
}

std::string RequestManager::GetDeviceKey() const {
    return KVMANAGER->kvConfig->deviceKey();
}

std::string RequestManager::GetGameKey() const {
    return KVMANAGER->kvConfig->gameKvId;
}

std::string RequestManager::GetGameVersion() const {
    return engine::Platform::version();
}

std::string RequestManager::GetGameAbTesting() const {
    // Goes into both the GetUrl query and the analytics document, so the two report the same
    // sample.
    return KVMANAGER->abTestingManager()->GetPlayerSample();
}

std::string RequestManager::GetAdvertisingId() const {
    return KVMANAGER->dataManager()->GetAdvertisingId();
}
