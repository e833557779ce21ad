/*
 * Looks up and compares the pixels of a captured picture and saves it as a PNG.
 */
#include "app/window/Screenshot.h"

#include <algorithm>
#include <cstring>

#include <stb/stb_image_write.h>

engine::Color PixelImage::At(int x, int y) const {
    if (width <= 0 || height <= 0) return engine::Colors::clear;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // y counts from the bottom but rows are stored top first: with a height of 100, y = 0 reads
    // row 99.
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool PixelImage::Uniform() const {
    // Later pixels are compared with the first; an empty picture or a single pixel counts as
    // uniform.
    for (size_t i = 4; i + 4 <= rgba.size(); i += 4)
        if (std::memcmp(&rgba[i], &rgba[0], 4) != 0) return false;
    return true;
}

bool WritePng(const PixelImage& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}
