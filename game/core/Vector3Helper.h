#pragma once

#include <glm/glm.hpp>

#include "game/core/KVBehaviour.h"

/// Vector tests of the samurai's conditions.
class Vector3Helper : public KVBehaviour {
public:
    /// True when `position` is at most `range` away from `center` (inclusive).
    static bool IsInRange(const glm::vec3& center, const glm::vec3& position, float range) {
        return glm::distance(center, position) <= range;
    }
};
