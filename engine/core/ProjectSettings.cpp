/*
 * Turns a JSON file into engine settings in one all-or-nothing step. The loader reads and parses
 * the text, hands the document to the JSON reader, and logs whatever reason comes back. The reader
 * works on a copy of the caller's settings, so a failure in a late key discards everything read
 * before it. Layer names are settled before any other key, since the matrix rows are looked up
 * through them. The helpers report a failure by returning false, and their caller or they
 * themselves fill in the error text.
 */
#include "engine/core/ProjectSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The lowest index wins when two layers share a name. Unused layers are skipped, so an empty name
// gives -1 instead of matching the first unused slot.
int LayerByName(const std::array<std::string, 32>& layers, const std::string& name) {
    for (int i = 0; i < 32; ++i)
        if (!layers[static_cast<size_t>(i)].empty() && layers[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool ReadLayers(const Json& json, ProjectSettings& s, std::string& error) {
    if (!json.is_array() || json.size() > 32) {
        error = "\"layers\" must be a list of at most 32 names";
        return false;
    }
    for (size_t i = 0; i < json.size(); ++i) {
        if (!json[i].is_string()) {
            error = "layer " + std::to_string(i) + " must be a name";
            return false;
        }
        s.layers[i] = json[i].get<std::string>();
    }
    // A given list replaces all 32 names: with three entries, layers 3 to 31 become unused,
    // built-in names such as "UI" at 5 included.
    for (size_t i = json.size(); i < 32; ++i) s.layers[i].clear();
    return true;
}

bool ReadRow(const Json& row, const ProjectSettings& s, uint32_t& mask, std::string& error) {
    if (row.is_number_integer()) {
        // Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF, a row that collides with every layer.
        mask = static_cast<uint32_t>(row.get<int64_t>());
        return true;
    }
    if (!row.is_array()) {
        error = "a row of the layer collision matrix must be a list of layer names or a mask";
        return false;
    }
    // Starting from zero makes an empty list mean "collides with nothing". With the default names,
    // ["Default", "UI"] gives bits 0 and 5, a mask of 33.
    mask = 0;
    for (const Json& name : row) {
        const int layer = name.is_string() ? LayerByName(s.layers, name.get<std::string>()) : -1;
        if (layer < 0) {
            error = "unknown layer " + JsonText(name) + " in the layer collision matrix";
            return false;
        }
        mask |= 1u << layer;
    }
    return true;
}

// Rows not listed keep the mask they had. The symmetry pass has to wait until all rows are read:
// if "Water" (4) lists just "Default", row 5 still has bit 4 set until the pass finds bit 5
// missing from row 4 and clears it.
bool ReadMatrix(const Json& json, ProjectSettings& s, std::string& error) {
    if (!json.is_object()) {
        error = "\"layerCollisionMatrix\" must be an object of rows by layer name";
        return false;
    }
    for (const auto& [name, row] : json.items()) {
        const int layer = LayerByName(s.layers, name);
        if (layer < 0) {
            error = "unknown layer \"" + name + "\" in the layer collision matrix";
            return false;
        }
        if (!ReadRow(row, s, s.layerCollisionMatrix[static_cast<size_t>(layer)], error)) return false;
    }
    // Symmetric: two layers collide only when both rows say so.
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            if (!((s.layerCollisionMatrix[static_cast<size_t>(j)] >> i) & 1u))
                s.layerCollisionMatrix[static_cast<size_t>(i)] &= ~(1u << j);
    return true;
}

bool ReadVector(const Json& json, glm::vec3& v) {
    if (!json.is_array() || json.size() != 3) return false;
    for (const Json& c : json)
        if (!c.is_number()) return false;
    v = glm::vec3(json[0].get<float>(), json[1].get<float>(), json[2].get<float>());
    return true;
}

}  // namespace

ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    // The member initialiser leaves the masks at zero, which would mean that no layers collide.
    layerCollisionMatrix.fill(0xFFFFFFFFu);
}

bool ProjectSettingsFromJson(const Json& json, ProjectSettings& settings, std::string& error) {
    if (!json.is_object()) {
        error = "project settings must be a JSON object";
        return false;
    }
    ProjectSettings read = settings;
    // Layer names first: the matrix names them.
    if (auto it = json.find("layers"); it != json.end() && !ReadLayers(*it, read, error)) return false;
    for (const auto& [key, value] : json.items()) {
        if (key == "layers") continue;
        if (key == "layerCollisionMatrix") {
            if (!ReadMatrix(value, read, error)) return false;
        } else if (key == "gravity") {
            if (!ReadVector(value, read.gravity)) {
                error = "\"gravity\" must be a list of three numbers";
                return false;
            }
        } else if (key == "fixedTimestep") {
            if (!value.is_number() || !std::isfinite(value.get<float>()) ||
                value.get<float>() < ProjectSettings::kMinFixedDeltaTime) {
                error =
                    "\"fixedTimestep\" must be a number of seconds, at least 0.0001, not " + JsonText(value);
                return false;
            }
            read.fixedDeltaTime = value.get<float>();
        } else if (key == "queriesHitTriggers") {
            if (!value.is_boolean()) {
                error = "\"queriesHitTriggers\" must be true or false";
                return false;
            }
            read.queriesHitTriggers = value.get<bool>();
        } else {
            error = "unknown project setting \"" + key + "\"";
            return false;
        }
    }
    // Reached once every key has been accepted; this is the sole write to the caller's settings.
    settings = std::move(read);
    return true;
}

bool LoadProjectSettings(const std::filesystem::path& file, ProjectSettings& settings) {
    std::string text;
    if (!ReadTextFile(file, text)) {
        Log::Error("Project settings {}: cannot open the file", file.string());
        return false;
    }
    // With exceptions turned off, malformed text yields a discarded value, tested next, instead of
    // a throw.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        Log::Error("Project settings {}: not valid JSON", file.string());
        return false;
    }
    std::string error;
    if (!ProjectSettingsFromJson(json, settings, error)) {
        Log::Error("Project settings {}: {}", file.string(), error);
        return false;
    }
    return true;
}

}  // namespace engine
