#pragma once

#include "services/BaseManager.h"

/// Bridge to the social SDK.
class FBManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};
