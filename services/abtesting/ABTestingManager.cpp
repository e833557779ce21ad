/*
 * Draws one A/B sample for the installation, saves it through the data manager and answers
 * questions about it. The first GetPlayerSample call generates a sample if none is saved, reads it
 * back and keeps it for the run. Names are compared in their full form, version and dash first, so
 * both sides go through ConvertSample. The hub and its data manager must be in place before a
 * sample is asked for.
 */
#include "services/abtesting/ABTestingManager.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/data/KVDataManager.h"

namespace {
const engine::TypeRegistration<ABTestingManager, BaseManager> kType{"ABTestingManager"};

// Returns a view into the argument, not a copy, so the argument's text must outlive it. Text made
// only of blanks gives an empty view.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

const KVConfig* Config() {
    return BaseManager::KVMANAGER ? BaseManager::KVMANAGER->kvConfig.get() : nullptr;
}
}  // namespace

void ABTestingManager::Awake() {
    KVMANAGER->SetSlot(this);
}

void ABTestingManager::Start() {
    const KVConfig* config = Config();
    if (config && config->ABDebugLog) engine::Log::Info("[AB Testing] : {}", GetPlayerSample());
}

unsigned int ABTestingManager::Version() const {
    const KVConfig* config = Config();
    return config ? config->ABVersion : 1u;
}

std::string ABTestingManager::GetPlayerSample() {
    if (_sample) return *_sample;
    GenerateSample();
    _sample = GetSample();
    const KVConfig* config = Config();
    const bool debug = engine::Platform::isDebugBuild() || engine::Platform::isEditor();
    // The forced sample replaces just the copy in memory. The saved one stays, and returns in a
    // later run once the forcing is removed.
    if (debug && config && !config->ABForcedSample.empty())
        _sample = ConvertSample(config->ABForcedSample, false);
    return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& name) {
    // Answers are kept for the run, so a sample saved later through SetSample does not change
    // them.
    if (const auto it = _results.find(name); it != _results.end()) return it->second;
    const bool result = GetPlayerSample() == ConvertSample(name, false);
    _results.emplace(name, result);
    return result;
}

bool ABTestingManager::IsPlayerSampleContains(std::string_view name) {
    const std::string sample = GetPlayerSample();
    // The dash is part of the prefix so that version 1 accepts "1-a" but not "11-a".
    const std::string prefix = std::to_string(Version()) + "-";
    return sample.starts_with(prefix) && sample.find(name) != std::string::npos;
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
    std::vector<std::string> samples;
    const KVConfig* config = Config();
    if (!config || config->ABSamples.empty()) return samples;
    samples.push_back(ConvertSample("control", false));
    for (const std::string& name : config->ABSamples) samples.push_back(ConvertSample(name, false));
    return samples;
}

// The control group counts as one share: two configured names make three samples and a share of
// one third each.
float ABTestingManager::GetABPercent() const {
    return 1.0f / static_cast<float>(GetABSamples().size());
}

std::string ABTestingManager::ConvertSample(std::string_view sample, bool allVersion) const {
    const std::string trimmed(Trim(sample));
    return allVersion ? trimmed : std::to_string(Version()) + "-" + trimmed;
}

// Walks the cumulative shares. With three samples and r = 0.5, the first bound 0.333 is not above
// r but the second, 0.667, is, so the second sample is picked.
std::string ABTestingManager::PickSample(const std::vector<std::string>& samples, float percent, float r) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (r < percent * static_cast<float>(i + 1)) return samples[i];
    return "";
}

void ABTestingManager::GenerateSample() {
    // A saved sample is kept even when the configured names or version change afterwards; it then
    // fails the version test in IsPlayerSampleContains.
    if (IsSample()) return;
    const std::vector<std::string> samples = GetABSamples();
    const float r = engine::Random::value();
    // No samples: the share is infinite but never read.
    SetSample(samples.empty() ? std::string() : PickSample(samples, GetABPercent(), r));
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
    KVDataManager* data = KVMANAGER->dataManager();
    if (sample)
        data->SetPlayerSample(*sample);
    else if (data->HasPlayerSample())
        data->DeletePlayerSample();
}

std::string ABTestingManager::GetSample() const {
    return KVMANAGER->dataManager()->GetPlayerSample();
}

bool ABTestingManager::IsSample() const {
    return KVMANAGER->dataManager()->HasPlayerSample();
}
