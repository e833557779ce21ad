#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/sdk/AdMediation.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/HeaderBidding.h"
#include "engine/sdk/Social.h"

namespace engine {

/// The behaviour of every SDK stand-in in one record (fill, latencies, reward, revenues, ...).
struct SdkSettings {
    AdMediationSettings adMediation;
    HeaderBiddingSettings headerBidding;
    AnalyticsSettings analytics;
    AttributionSettings attribution;
    SocialSettings social;
    bool hapticsSupported = true;
};

/// Hands the record to the current engine's stand-ins.
void ApplySdkSettings(const SdkSettings& settings);
/// Reads a record from JSON: one object per SDK ("adMediation", "headerBidding", "analytics",
/// "attribution", "social") with the field names as keys, and "hapticsSupported"; absent keys keep
/// their value; enumerations by number. False, with the reason, on any error.
bool SdkSettingsFromJson(const nlohmann::json& json, SdkSettings& settings, std::string& error);
/// Reads a JSON file with `SdkSettingsFromJson`; on error logs it (naming the file) and returns false.
bool LoadSdkSettings(const std::filesystem::path& file, SdkSettings& settings);

}  // namespace engine
