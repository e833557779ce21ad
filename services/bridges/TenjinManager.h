#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/analytics/AnalyticsManager.h"
#include "services/bridges/MainThreadHandoff.h"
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
    /// The install data of the deferred deep link, carried by every session upload.
    std::shared_ptr<AnalyticsManager::TenjinData> tenjinData =
        std::make_shared<AnalyticsManager::TenjinData>();

    int ExecutionOrder() const override { return -10; }
    void Fields(engine::FieldVisitor& f) override;
    // Its destroy work does not depend on quitting: there is none.
    void OnDestroy() override {}

    /// Starts the attribution SDK once: instance, customer id, connect, deferred deep link, advert
    /// revenue subscription.
    void Init() override;
    void SendEvent(std::string_view eventName) override;
    /// Opts in to tracking when `consent` is true, out otherwise. Before the SDK runs a refusal is kept
    /// and applied as soon as it starts, before it connects.
    void SetConsent(bool consent) override;
    /// A resume starts the SDK again, which does nothing once it runs.
    void OnApplicationPause(bool paused) override;

    /// Copies the deferred deep-link data into `tenjinData`. On the main thread.
    void OnDeferredDeeplink(const std::map<std::string, std::string>& data);

    /// The SDK instance, empty before `Init`.
    engine::AttributionClient* sdk() const { return _tenjin.get(); }

private:
    std::shared_ptr<engine::AttributionClient> _tenjin;
    bool _consentRefused = false;
    // The SDK may deliver the deep link on a thread of its own.
    MainThreadHandoff _mainThread;
};
