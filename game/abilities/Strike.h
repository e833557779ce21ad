#pragma once

#include <glm/glm.hpp>

class Character;

// What the two strikes ahead of the character share.

/// Seconds from the strike's trigger to the damaging object.
inline constexpr float kStrikeDelay = 0.5f;

/// How far ahead of the character the damaging object of a strike appears.
inline constexpr float kStrikeReach = 15.0f;

/// Where the damaging object of a strike appears: kStrikeReach ahead of the character.
glm::vec3 StrikePoint(const Character* caster);
