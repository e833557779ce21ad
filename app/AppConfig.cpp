/*
 * Reads the optional settings files into local objects first and applies them only after every
 * load has succeeded.
 */
#include "app/AppConfig.h"

#include "engine/platform/Platform.h"
#include "engine/sdk/SdkSettings.h"
#include "services/analytics/RequestManager.h"

bool ApplyAppConfig(const AppConfig& config) {
    engine::SdkSettings sdk;
    if (!config.sdkSettingsFile.empty() && !engine::LoadSdkSettings(config.sdkSettingsFile, sdk)) return false;
    // Works on a copy, so a failed load leaves the live settings alone; without a file the same
    // values are written back.
    engine::PlatformSettings platform = engine::Platform::settings();
    if (!config.platformSettingsFile.empty() &&
        !engine::LoadPlatformSettings(config.platformSettingsFile, platform))
        return false;
    if (!config.sdkSettingsFile.empty()) engine::ApplySdkSettings(sdk);
    engine::Platform::settings() = std::move(platform);
    RequestManager::SetApiRoot(config.analyticsRoot);
    return true;
}
