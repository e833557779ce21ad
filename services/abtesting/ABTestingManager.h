#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/BaseManager.h"

/// Assigns the installation to one A/B sample, once, with equal shares between a control group and the
/// configured sample names; debug builds may force a sample from the configuration.
class ABTestingManager : public BaseManager {
public:
    int ExecutionOrder() const override { return -15; }
    void Awake() override;
    void Start() override;

    /// The sample of this run, assigned and saved on the first call of the installation; "" for none.
    std::string GetPlayerSample();
    /// Whether the player's sample is the full name of `name` (cached per `name` for the run).
    bool IsPlayerSample(const std::string& name);
    /// Whether the player's sample is of the configured version and contains `name`.
    bool IsPlayerSampleContains(std::string_view name);
    /// "control" then the configured names, each as a full name; empty when none are configured.
    std::vector<std::string> GetABSamples() const;
    /// The share of one sample.
    float GetABPercent() const;
    /// `sample` trimmed, prefixed with the version ("1-a") unless `allVersion`.
    std::string ConvertSample(std::string_view sample, bool allVersion) const;

    /// Saves a sample drawn from the configured ones, unless one is saved already.
    void GenerateSample();
    /// Saves `sample` (also ""); no value removes the saved sample.
    void SetSample(const std::optional<std::string>& sample);
    std::string GetSample() const;
    bool IsSample() const;

    /// The first sample whose cumulative share `r` is below; "" when it is below none.
    static std::string PickSample(const std::vector<std::string>& samples, float percent, float r);

private:
    unsigned int Version() const;

    std::map<std::string, bool> _results;
    std::optional<std::string> _sample;
};
