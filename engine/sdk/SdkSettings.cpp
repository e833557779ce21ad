#include "engine/sdk/SdkSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/sdk/Haptics.h"

namespace engine {

// AdError's conversion has to be declared ahead of HeaderBiddingSettings, whose bidError uses it.
// A field left out of these lists can't be set from a file, since ReadSection rejects its name as
// unknown.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdError, code, message)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdReward, label, amount)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AdMediationSettings, initLatency, countryCode,
                                                consentGeography, fill, loadFailures, loadLatency, loadError, displayFails,
                                                displayError, displayLatency, adDuration, autoClose,
                                                rewardEarned, clicked, revenues, revenue, networkName,
                                                networkPlacement, creativeIdentifier, reward, consentFails,
                                                consentError)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HeaderBiddingSettings, bidSucceeds, bidLatency, bidResponse,
                                                bidError)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnalyticsSettings, dependencyStatus, dependencyCheckLatency,
                                                collectionEnabledAtStart, dependencyCheckOnWorkerThread)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AttributionSettings, deepLinkData, deepLinkLatency,
                                                deepLinkOnWorkerThread)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SocialSettings, initSucceeds, initLatency)

void ApplySdkSettings(const SdkSettings& settings) {
    // Each assignment replaces a module's whole settings, so values set directly on the module
    // before are lost.
    AdMediationSdk::Get().settings = settings.adMediation;
    HeaderBiddingSdk::Get().settings = settings.headerBidding;
    AnalyticsSdk::Get().settings = settings.analytics;
    AttributionSdk::Get().settings = settings.attribution;
    SocialSdk::Get().settings = settings.social;
    Haptics::Get().supported = settings.hapticsSupported;
}

namespace {
// Reads one section over the values already there, so absent keys keep them; unknown keys are errors.
template <class T>
bool ReadSection(const nlohmann::json& json, const char* key, T& into, std::string& error) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_object()) {
        error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    // The current values go through JSON first because the macros fill a missing key from a
    // default-constructed record, which would undo what `into` holds. The result also serves as
    // the list of allowed names.
    nlohmann::json known = into;
    for (const auto& [name, value] : it->items()) {
        if (!known.contains(name)) {
            error = std::string("unknown setting \"") + key + "." + name + "\"";
            return false;
        }
    }
    // Values are replaced whole, one level deep: a deepLinkData of {"ad_network": "x"} takes the
    // place of the entire map, so is_first_session is gone, while an absent deepLinkLatency stays
    // as it was.
    known.update(*it);
    try {
        // A value of the wrong type, such as text for bidLatency, throws before the assignment, so
        // `into` keeps its old content.
        into = known.get<T>();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("\"") + key + "\": " + e.what();
        return false;
    }
    return true;
}
}  // namespace

bool SdkSettingsFromJson(const nlohmann::json& json, SdkSettings& settings, std::string& error) {
    if (!json.is_object()) {
        error = "SDK settings must be a JSON object";
        return false;
    }
    // Checked up front, because ReadSection takes a missing key as normal and a misspelt section
    // would pass unnoticed.
    for (const auto& [name, value] : json.items()) {
        if (name != "adMediation" && name != "headerBidding" && name != "analytics" &&
            name != "attribution" && name != "social" && name != "hapticsSupported") {
            error = "unknown setting \"" + name + "\"";
            return false;
        }
    }
    // All reading goes into a copy, so an error in a late section doesn't leave the caller with
    // half of the new values.
    SdkSettings read = settings;
    if (!ReadSection(json, "adMediation", read.adMediation, error) ||
        !ReadSection(json, "headerBidding", read.headerBidding, error) ||
        !ReadSection(json, "analytics", read.analytics, error) ||
        !ReadSection(json, "attribution", read.attribution, error) ||
        !ReadSection(json, "social", read.social, error))
        return false;
    if (auto it = json.find("hapticsSupported"); it != json.end()) {
        if (!it->is_boolean()) {
            error = "\"hapticsSupported\" must be true or false";
            return false;
        }
        read.hapticsSupported = it->get<bool>();
    }
    settings = std::move(read);
    return true;
}

bool LoadSdkSettings(const std::filesystem::path& file, SdkSettings& settings) {
    std::string text;
    if (!ReadTextFile(file, text)) {
        Log::Error("SDK settings {}: cannot open the file", file.string());
        return false;
    }
    // The last argument turns exceptions off; bad text then gives a discarded value.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("SDK settings {}: not valid JSON", file.string());
        return false;
    }
    std::string error;
    if (!SdkSettingsFromJson(json, settings, error)) {
        Log::Error("SDK settings {}: {}", file.string(), error);
        return false;
    }
    return true;
}

}  // namespace engine
