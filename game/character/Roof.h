#pragma once

#include "game/core/KVBehaviour.h"

/// A surface the character runs on. While the character that stands on it is beyond its side (along
/// world x), the character runs on the wall.
class Roof : public KVBehaviour {
public:
    /// Half the width of the band around the roof's own x inside which the character is on top of it.
    float groundMaxX = 0.0f;

    void Fields(engine::FieldVisitor& f) override;

    /// Run as a repeating call scheduled by the character's ground check.
    void CheckGround();
};
