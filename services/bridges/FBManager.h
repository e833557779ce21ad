#pragma once

#include "services/BaseManager.h"

/// Bridge to the social SDK: initialised only with a configured app id; reports the app's activation
/// and freezes the game while the SDK hides it.
class FBManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    /// The social SDK is configured.
    bool isEnable() const { return _isEnable; }

private:
    void InitCallback();
    void OnHide(bool isGameShown);

    bool _isEnable = false;
};
