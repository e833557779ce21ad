/*
 * Keeps one table of 32 layer names for the whole process and turns names into layer numbers and
 * bit masks. It starts from the defaults of ProjectSettings and returns to them on a reset.
 */
#include "engine/core/Layers.h"

#include "engine/core/ProjectSettings.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names;
    return names;
}

void DefaultNames() {
    Names() = ProjectSettings().layers;
}

struct Init {
    Init() { DefaultNames(); }
} g_init;

// Each engine names the layers from its project settings; between engines the built-in names stand.
const StaticReset g_reset{[] { DefaultNames(); }};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    const auto& n = Names();
    // Unnamed layers never match; of two layers with the same name the lower one wins.
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    // The view points into the table, so renaming the layer can invalidate it.
    return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto name : names) {
        int layer = NameToLayer(name);
        // With the default names, "Ignore Raycast" (2) and "UI" (5) give 4 | 32 = 36.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

void LayerMask::ResetNames() { DefaultNames(); }

}  // namespace engine
