#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "services/bridges/MmpBaseManager.h"

namespace engine {
class AttributionClient;
}

/// The attribution SDK's manager. Until its SDK instance exists (after `Init`), events sent to it are
/// dropped.
class TenjinManager : public MmpBaseManager {
public:
    /// The attribution SDK's API key, set with the services template.
    std::string API_KEY;

    int ExecutionOrder() const override { return -10; }
    void Fields(engine::FieldVisitor& f) override;
    // Its destroy work does not depend on quitting: there is none.
    void OnDestroy() override {}

    /// Starts the attribution SDK once: instance, customer id, connect, advert revenue subscription.
    void Init() override;
    void SendEvent(std::string_view eventName) override;
    /// A resume starts the SDK again, which does nothing once it runs.
    void OnApplicationPause(bool paused) override;

    /// The SDK instance, empty before `Init`.
    engine::AttributionClient* sdk() const { return _tenjin.get(); }

private:
    std::shared_ptr<engine::AttributionClient> _tenjin;
};
