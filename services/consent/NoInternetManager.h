#pragma once

#include "services/BaseManager.h"

/// Connectivity hook.
class NoInternetManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};
