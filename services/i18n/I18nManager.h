#pragma once

#include "services/BaseManager.h"

/// Localised texts.
class I18nManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -14; }
    void Awake() override;
};
