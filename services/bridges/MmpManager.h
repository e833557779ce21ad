#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "services/BaseManager.h"

class MmpBaseManager;
class TenjinManager;

/// The attribution layer: fans every attribution call out to its attribution managers.
class MmpManager : public BaseManager {
public:
    /// Fired once the attribution managers are initialised.
    engine::Event<> OnMmpsInit;
    /// The attribution SDK's manager, a child object.
    engine::Ref<TenjinManager> tenjinManager;

    int ExecutionOrder() const override { return -15; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    /// Passes the saved analytics consent on to the attribution managers.
    void Start() override;

    /// Activates and initialises every attribution manager, then fires `OnMmpsInit`.
    void Init();
    void SendEvent(std::string_view eventName);
    void SetConsent(bool consent);
    bool IsInit() const { return _isInit; }

private:
    std::vector<engine::Ref<MmpBaseManager>> _mmps;
    bool _isInit = false;
};
