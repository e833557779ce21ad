#pragma once

#include "services/BaseManager.h"

/// Bridge to the analytics SDK's collection switch.
class FirebaseManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
};
