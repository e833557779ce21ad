#pragma once

#include "services/BaseManager.h"
#include "services/bridges/MainThreadHandoff.h"

/// Bridge to the analytics SDK: switches its collection on once the SDK has checked its dependencies,
/// whatever the check found, unless the player refused analytics (then it is switched off at start).
class FirebaseManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Start() override;

private:
    // The SDK may finish its check on a thread of its own.
    MainThreadHandoff _mainThread;
};
