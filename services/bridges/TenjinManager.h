#pragma once

#include "services/bridges/MmpBaseManager.h"

/// The attribution SDK's manager. Until its SDK instance exists (after `Init`), events sent to it are
/// dropped.
class TenjinManager : public MmpBaseManager {
public:
    int ExecutionOrder() const override { return -10; }
    // Its destroy work does not depend on quitting: there is none.
    void OnDestroy() override {}
};
