#pragma once

#include "services/BaseManager.h"

/// The localisation tables.
class I18nResourcesManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
};
