#pragma once

#include "services/BaseManager.h"

/// Assigns the installation's A/B sample.
class ABTestingManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};
