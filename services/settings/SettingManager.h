#pragma once

#include "services/BaseManager.h"

/// The settings screen.
class SettingManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -10; }
    void Awake() override;
};
