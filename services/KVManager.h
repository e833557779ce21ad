#pragma once

#include "engine/core/Object.h"
#include "services/BaseManager.h"

/// The services hub.
class KVManager : public BaseManager {
public:
    /// The live hub, or empty before it woke.
    static engine::Ref<KVManager> instance;

    int ExecutionOrder() const override { return -20; }
};
