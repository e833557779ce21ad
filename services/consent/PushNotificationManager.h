#pragma once

#include "services/BaseManager.h"

/// Push notification hook.
class PushNotificationManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};
