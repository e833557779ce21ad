/*
 * Defines the colour type with some named constants, a blend and a conversion from byte channels.
 */
#pragma once

#include <glm/glm.hpp>

#include "engine/math/Math.h"

namespace engine {

/// RGBA colour, each channel 0..1.
using Color = glm::vec4;

namespace Colors {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color grey{0.5f, 0.5f, 0.5f, 1.0f};

// Blends alpha like the other channels; t is clamped, so the result never runs past a or b.
inline Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
/// A colour from 0..255 channels.
inline Color FromBytes(int r, int g, int b, int a = 255) {
    // Divides without clamping: (255, 128, 0) gives about (1, 0.502, 0, 1), while 510 would give
    // 2.
    return Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)} / 255.0f;
}
}  // namespace Colors

}  // namespace engine
