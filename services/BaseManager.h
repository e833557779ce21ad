#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class KVManager;
class Ads;

/// Base of every services manager: the static hub reference and the quitting guard of the destroy hook.
class BaseManager : public engine::Behaviour {
public:
    /// The hub. Written only by the hub's wake-up; managers read it without a test, so the hub wakes first.
    static engine::Ref<KVManager> KVMANAGER;
    /// The cross-promotion box, written by its own wake-up.
    static engine::Ref<Ads> CROSSPROMO;

    KVManager* kvManager() const { return KVMANAGER.get(); }
    void SetKvManager(KVManager* hub);
    Ads* crossPromo() const { return CROSSPROMO.get(); }
    void SetCrossPromo(Ads* ads);

    void OnApplicationQuit() override;
    /// Runs `OnDestroyNotQuitting` unless the application is quitting.
    void OnDestroy() override;
    /// Work for an ordinary destruction only.
    virtual void OnDestroyNotQuitting() {}

protected:
    bool isQuitting = false;
};
