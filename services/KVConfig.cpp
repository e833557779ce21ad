/*
 * Registers the configuration asset's type and ties its text keys to members in one visitor, next
 * to thin helpers that forward to the platform, the log and the resource loader.
 */
#include "services/KVConfig.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"

namespace {
const engine::TypeRegistration<KVConfig, engine::DataAsset> kType{"KVConfig"};
}  // namespace

void KVConfig::Fields(engine::FieldVisitor& f) {
    engine::DataAsset::Fields(f);
    f("gameKvId", gameKvId);
    f("Vibration", Vibration);
    f("SoundEffect", SoundEffect);
    f("SoundMusic", SoundMusic);
    // The unsigned member passes through a signed int and is clamped on the way back, so a stored
    // -3 becomes 0 instead of wrapping round to 4294967293. A visitor that changes nothing leaves
    // the version as it was.
    int abVersion = static_cast<int>(ABVersion);
    f("ABVersion", abVersion);
    ABVersion = static_cast<unsigned int>(std::max(abVersion, 0));
    f("ABForcedSample", ABForcedSample);
    f("ABSamples", ABSamples);
    f("ABDebugLog", ABDebugLog);
    f("activeLogs", activeLogs);
    f("FbAppId", FbAppId);
    f("MmpTenjin", MmpTenjin);
    f("AndroidRewarded", AndroidRewarded);
    f("AmazonAndroidAppID", AmazonAndroidAppID);
    f("AmazonAndroidRewarded", AmazonAndroidRewarded);
}

std::string KVConfig::deviceKey() const {
    return engine::Platform::deviceUniqueIdentifier();
}

void KVConfig::LogWarning(std::string_view msg) {
    engine::Log::Warning("[KV][CONFIG]{}", msg);
}

KVConfig* KVConfig::Create() {
    return engine::Resources::Load<KVConfig>("KVConfigData");
}

std::string KVConfig::GetAndroidId() {
    return engine::Platform::applicationIdentifier();
}
