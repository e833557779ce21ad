#pragma once

#include <glm/glm.hpp>

class Character;

// What the two strikes ahead of the character share.

/// Seconds from the strike's trigger to the damaging object.
inline constexpr float kStrikeDelay = 0.5f;

/// Where the damaging object of a strike appears: 15 units ahead of the character.
glm::vec3 StrikePoint(const Character* caster);
