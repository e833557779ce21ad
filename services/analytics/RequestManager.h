#pragma once

#include <string>

#include "services/BaseManager.h"

/// The web-request layer of the services API.
class RequestManager : public BaseManager {
public:
    /// The root address of the services API (for example "https://api.example.com"), a setting of the
    /// run given by the app's configuration; empty when none is configured. Cleared at each engine start.
    static const std::string& ApiRoot();
    static void SetApiRoot(std::string root);

    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    /// The device key of the services (`KVConfig::deviceKey`).
    std::string GetDeviceKey() const;
};
