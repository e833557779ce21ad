#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/BaseManager.h"

namespace engine {
class HttpRequest;
}

/// The web-request layer of the services API: its addresses, JSON POST and plain GET requests whose
/// results reach their callbacks one per frame, and the device's advertising id.
class RequestManager : public BaseManager {
public:
    /// Gets the answer's text, or nothing when the request failed.
    using OnComplete = std::function<void(const std::optional<std::string>& text)>;

    /// The platforms of the services API.
    enum class e_Platforms { None = 0, Ios = 1, Android = 2 };

    /// Version of the services API, part of every address.
    static constexpr int VERSION = 6;

    /// The root address of the services API (for example "https://api.example.com"), a setting of the
    /// run given by the app's configuration; empty when none is configured, and then nothing is sent.
    /// Cleared at each engine start.
    static const std::string& ApiRoot();
    static void SetApiRoot(std::string root);

    int ExecutionOrder() const override { return -15; }
    void Awake() override;
    void Start() override;
    void Update() override;

    /// root + "/v6/" + `path`.
    std::string GetUrlEmpty(std::string_view path) const;
    /// `GetUrlEmpty(path)` with the game's and the device's parameters (each value URL-encoded),
    /// followed by `gets` as it stands.
    std::string GetUrl(std::string_view path, std::string_view gets) const;

    /// POSTs `data` as JSON. Only a request with an `action` is watched; `action` gets its result.
    void SendPost(const std::string& uri, const std::string& data, OnComplete action = nullptr);
    /// GETs `uri`; `action` gets its result.
    void SendGet(const std::string& uri, OnComplete action = nullptr);

    std::string GetDeviceKey() const;
    std::string GetGameKey() const;
    std::string GetGameVersion() const;
    std::string GetGameAbTesting() const;
    std::string GetAdvertisingId() const;
    std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
    int GetDevicePlatform() const { return static_cast<int>(e_Platforms::Android); }
    int GetPlatform() const { return GetDevicePlatform(); }

    /// Requests sent with a callback that has not run yet.
    size_t pendingRequests() const { return _requests.size(); }

private:
    /// A watched request; an empty one was refused before it was sent (no API root).
    struct Pending {
        std::shared_ptr<engine::HttpRequest> request;
        OnComplete action;
    };

    bool Refused(const std::string& uri, OnComplete& action);
    void Watch(std::shared_ptr<engine::HttpRequest> request, OnComplete action);
    void Deliver(Pending& pending);
    /// The request debug log is on (`LKRequests`).
    bool RequestLogs() const;
    void DebugLog(std::string_view message) const;
    void RequestAdvertisingId();

    std::vector<Pending> _requests;
};
