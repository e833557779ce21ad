#pragma once

#include <filesystem>
#include <string>

/// The main job's configuration files and addresses. Each empty entry keeps the defaults.
struct AppConfig {
    /// JSON record scripting the SDK stand-ins (advert fill, consent, attribution answers...).
    std::filesystem::path sdkSettingsFile;
    /// JSON record of what the platform reports (device, language, store...).
    std::filesystem::path platformSettingsFile;
    /// Root address of the analytics server.
    std::string analyticsRoot;
};

/// Hands the configuration to the current engine and the services; call it after creating the engine
/// and before the services start. False, after logging which file could not be read, on any error
/// (nothing is applied then).
bool ApplyAppConfig(const AppConfig& config);
