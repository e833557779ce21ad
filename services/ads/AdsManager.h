#pragma once

#include "services/BaseManager.h"

/// Rewarded adverts and advert revenue.
class AdsManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -10; }
    void Awake() override;
};
