#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/bridges/TenjinManager.h"
#include "support/EngineTest.h"

namespace engine {
class AttributionClient;
}

namespace kvtest {

/// An attribution manager that keeps every event the attribution layer fans out to it, and passes it
/// on to the attribution SDK as the shipped manager does.
class RecordingTenjin : public TenjinManager {
public:
    std::vector<std::string> sent;
    void SendEvent(std::string_view eventName) override {
        sent.emplace_back(eventName);
        TenjinManager::SendEvent(eventName);
    }
};

/// A fresh engine with the services hub made from the shipped template "KVManager". The hub is not
/// started until `StartHub`, so a test can first set the platform, the store and the configuration.
class ServicesTest : public EngineTest {
protected:
    /// The shared configuration asset of this run (the one the template's hub uses).
    KVConfig& config();
    /// Makes the platform report a test build (the hub keeps the configuration's log switches).
    void UseTestBuild();
    /// Creates the hub through the bootstrap, with a `RecordingTenjin` as the attribution SDK's manager.
    KVManager* StartHub();
    KVManager* hub() const { return KVManager::instance.get(); }
    /// The attribution events the hub's attribution layer sent so far.
    const std::vector<std::string>& attributionEvents() const;
    /// The attribution SDK's instance the attribution layer started, or nullptr before it started.
    engine::AttributionClient* attributionSdk() const;
};

}  // namespace kvtest
