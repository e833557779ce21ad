#pragma once

#include <string>

#include "services/BaseManager.h"

/// The web-request layer of the services API.
class RequestManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    /// The device key of the services (`KVConfig::deviceKey`).
    std::string GetDeviceKey() const;
};
