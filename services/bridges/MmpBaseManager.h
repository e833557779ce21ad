#pragma once

#include <string_view>

#include "services/BaseManager.h"

/// One attribution manager under `MmpManager`.
class MmpBaseManager : public BaseManager {
public:
    virtual void Init() {}
    virtual void SendEvent(std::string_view /*eventName*/) {}
    virtual void SetConsent(bool /*consent*/) {}
};
