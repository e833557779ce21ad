/*
 * Draws integers, floats and points from one shared Mersenne Twister, so the same seed and the
 * same order of calls give the same results. The point methods build on the float Range and redraw
 * until a point fits.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

std::mt19937& Random::Generator() {
    // Built on first use, with a fixed seed that holds until InitState reseeds it.
    static std::mt19937 generator(12345u);
    return generator;
}

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // Both ends included: scale a draw over [0, 2^24] onto the range.
    constexpr uint32_t steps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, steps);
    float t = static_cast<float>(d(Generator())) / static_cast<float>(steps);
    return min + (max - min) * t;
}

float Random::value() { return Range(0.0f, 1.0f); }

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float len = glm::length(p);
        // A near-zero vector has no dependable direction, so it is drawn again.
        if (len > 1e-4f) return p / len;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
