#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// Names of the 32 layers. The first ones are the host's built-in layers; the game names the rest
/// (see `SetLayerName`).
class LayerMask {
public:
    LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    operator int() const { return value; }

    /// -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);
    /// The mask of every named layer; unknown names are ignored.
    static int GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
    static void ResetNames();

    int value = 0;
};

}  // namespace engine
