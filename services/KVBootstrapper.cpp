#include "services/KVBootstrapper.h"

#include <filesystem>
#include <string>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/FBManager.h"
#include "services/bridges/MmpManager.h"
#include "services/consent/GdprManager.h"
#include "services/consent/NoInternetManager.h"
#include "services/consent/PushNotificationManager.h"
#include "services/data/KVDataManager.h"
#include "services/haptics/VibrationManager.h"
#include "services/i18n/I18nManager.h"
#include "services/settings/SettingManager.h"
#include "services/sound/SoundManager.h"

namespace {

constexpr const char* kTemplate = "KVManager";
constexpr const char* kTemplateFile = "Resources/KVManager.json";

template <class T>
bool Has(engine::GameObject& hub) {
    return hub.GetComponentInChildren<T>(true) != nullptr;
}

// The hub and every manager that the others reach through its slots without a test: without one of
// them the game would stop at the first call, so the template is refused before it wakes.
std::string MissingPart(engine::GameObject& hub) {
    KVManager* manager = hub.GetComponent<KVManager>();
    if (!manager) return "no KVManager component";
    if (!manager->kvConfig) return "component 'KVManager', field 'kvConfig': no configuration asset";
    struct Required {
        const char* type;
        bool present;
    };
    const Required required[] = {
        {"KVDataManager", Has<KVDataManager>(hub)},
        {"ABTestingManager", Has<ABTestingManager>(hub)},
        {"RequestManager", Has<RequestManager>(hub)},
        {"AnalyticsManager", Has<AnalyticsManager>(hub)},
        {"MmpManager", Has<MmpManager>(hub)},
        {"FBManager", Has<FBManager>(hub)},
        {"GdprManager", Has<GdprManager>(hub)},
        {"NoInternetManager", Has<NoInternetManager>(hub)},
        {"PushNotificationManager", Has<PushNotificationManager>(hub)},
        {"AdsManager", Has<AdsManager>(hub)},
        {"I18nManager", Has<I18nManager>(hub)},
        {"SettingManager", Has<SettingManager>(hub)},
        {"SoundManager", Has<SoundManager>(hub)},
        {"VibrationManager", Has<VibrationManager>(hub)},
    };
    for (const Required& r : required)
        if (!r.present) return std::string("no ") + r.type + " component on the hub or its children";
    return {};
}

}  // namespace

void KVBootstrapper::ExecuteKVManager() {
    engine::GameObject* original = engine::Resources::Load<engine::GameObject>(kTemplate);
    if (!original) {
        std::error_code ec;
        if (std::filesystem::exists(engine::Resources::Root() / "KVManager.json", ec)) {
            engine::Log::Error("[KV] {}: the services template \"{}\" couldn't be loaded (see above)",
                               kTemplateFile, kTemplate);
        } else {
            engine::Log::Error("[KV] {}: the services template \"{}\" is missing from the resources",
                               kTemplateFile, kTemplate);
        }
        return;
    }
    const std::string missing = MissingPart(*original);
    if (!missing.empty()) {
        engine::Log::Error("[KV] {}: object '{}': {}", kTemplateFile, original->name(), missing);
        return;
    }
    SoundManager* sound = original->GetComponentInChildren<SoundManager>(true);
    if (!sound->pfSoundElement)
        engine::Log::Warning(
            "[KV] {}: object '{}', component 'SoundManager', field 'pfSoundElement': no "
            "effect source; sound effects stay silent",
            kTemplateFile, sound->gameObject()->name());
    engine::GameObject* hub = engine::Instantiate(original);
    engine::SceneManager::DontDestroyOnLoad(hub);
}
