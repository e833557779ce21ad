#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Fields.h"

/// The services' configuration asset ("KVConfigData"), loaded with the hub template. Per-game ids,
/// keys and feature switches.
class KVConfig : public engine::DataAsset {
public:
    /// Debug-log switches of `activeLogs`.
    enum class KVLogCategories : int {
        None = 0,
        LKResourceLoad = 1,  // resource-loader debug log
        LKRequests = 2,      // request debug log
        MediationVerbose = 4,
    };

    /// Version of the services layer, sent with the statistics and shown by the settings screen.
    static constexpr std::string_view VERSION = "2.4.0";

    std::string gameKvId;
    bool Vibration = false;
    bool SoundEffect = false;
    bool SoundMusic = false;
    unsigned int ABVersion = 1;
    std::string ABForcedSample;
    std::vector<std::string> ABSamples;
    bool ABDebugLog = true;
    KVLogCategories activeLogs = KVLogCategories::None;
    std::string FbAppId;
    bool MmpTenjin = true;
    std::string AndroidRewarded;
    std::string AmazonAndroidAppID;
    std::string AmazonAndroidRewarded;

    void Fields(engine::FieldVisitor& f) override;

    bool HasLog(KVLogCategories category) const {
        return (static_cast<int>(activeLogs) & static_cast<int>(category)) != 0;
    }

    /// The device's unique identifier, read anew at every access.
    std::string deviceKey() const;

    /// Writes the engine warning "[KV][CONFIG]" + `msg`.
    static void LogWarning(std::string_view msg);
    /// Loads the asset "KVConfigData".
    static KVConfig* Create();
    /// The application identifier.
    static std::string GetAndroidId();
};
