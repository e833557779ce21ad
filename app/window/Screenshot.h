#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/math/Color.h"

/// A picture read back from the window: RGBA, 8 bits a channel, top row first.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    /// The colour at a screen point (pixels, origin bottom-left as the engine counts them), 0..1.
    engine::Color At(int x, int y) const;
    /// True when every pixel has the same colour.
    bool Uniform() const;
};

/// Writes the picture as a PNG file; false when it cannot be written.
bool WritePng(const PixelImage& image, const std::filesystem::path& file);
