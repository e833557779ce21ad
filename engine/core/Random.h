#pragma once

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace engine {

/// The engine's global random generator; seeded from the engine settings, so runs repeat.
class Random {
public:
    static void InitState(uint32_t seed);
    /// Integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    /// Float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Float in [0, 1].
    static float value();
    static glm::vec3 insideUnitSphere();
    static glm::vec3 onUnitSphere();
    static glm::vec2 insideUnitCircle();

private:
    static std::mt19937& Generator();
};

}  // namespace engine
