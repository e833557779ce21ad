#pragma once

/// Layer-mask tests.
class LayerMaskHelper {
public:
    /// True when bit `layer` (0 to 31) of `mask` is set; false for a layer outside that range.
    static bool IsInLayerMask(int layer, int mask) {
        if (layer < 0 || layer > 31) return false;
        return (static_cast<unsigned>(mask) >> layer) & 1u;
    }
};
