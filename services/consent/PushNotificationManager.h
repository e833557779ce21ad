#pragma once

#include <string>
#include <string_view>

#include "services/BaseManager.h"

/// Push notification hook; this platform has no notifications.
class PushNotificationManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    void DeleteNotification(std::string_view key) { (void)key; }
    /// Sent with the session statistics; always "".
    std::string GetStatus() const { return ""; }
};
