#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

/// The project-wide settings that every scene and template relies on: the names of the 32 layers, the
/// layer collision matrix, gravity and the fixed step. The engine reads them at its start (see
/// `EngineSettings::projectSettingsFile`), before any scene or template loads.
struct ProjectSettings {
    /// Layer names by number; empty names are unused layers. Defaults: the host's built-in layers.
    std::array<std::string, 32> layers{};
    /// Bit j of entry i is set when layers i and j collide; symmetric. Default: every layer collides.
    std::array<uint32_t, 32> layerCollisionMatrix{};
    /// units/s².
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    /// The shortest fixed step the host allows, in seconds.
    static constexpr float kMinFixedDeltaTime = 0.0001f;

    /// Seconds of scaled time per fixed step, at least `kMinFixedDeltaTime`.
    float fixedDeltaTime = 0.02f;
    bool queriesHitTriggers = true;

    ProjectSettings();
};

/// Reads settings from JSON; absent keys keep their value:
///   "layers": [name, ...]                 up to 32 names, by layer number ("" for an unused layer)
///   "layerCollisionMatrix": {layer: row}  a row is the list of layer names (or a bit mask) that the layer
///                                         collides with; unlisted layers collide with all; two layers
///                                         collide only when both rows say so
///   "gravity": [x, y, z], "fixedTimestep": seconds >= 0.0001, "queriesHitTriggers": bool
/// Unknown keys, unknown layer names and values of the wrong kind are errors; false with the reason.
bool ProjectSettingsFromJson(const nlohmann::json& json, ProjectSettings& settings, std::string& error);
/// Reads a JSON file with `ProjectSettingsFromJson`; on error logs it (naming the file) and returns false,
/// leaving `settings` as it was.
bool LoadProjectSettings(const std::filesystem::path& file, ProjectSettings& settings);

}  // namespace engine
