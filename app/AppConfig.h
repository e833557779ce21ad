#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

/// Why `root` cannot be the analytics root, or empty when it can: an http:// or https:// address
/// with a host, an optional port of 1 to 65535 and an optional path, without spaces, control
/// characters, query or fragment.
std::string AnalyticsRootFault(std::string_view root);
