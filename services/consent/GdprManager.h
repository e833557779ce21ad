#pragma once

#include "services/BaseManager.h"

/// The consent screen.
class GdprManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};
