#pragma once

#include "services/BaseManager.h"

/// Connectivity hook; this platform has nothing to check.
class NoInternetManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    /// Obsolete: nothing calls it, and there is nothing to check here.
    void CheckInternet() {}
};
