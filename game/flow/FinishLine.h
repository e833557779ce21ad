#pragma once

#include "game/core/KVBehaviour.h"

/// The end of a level map: wins the level at the first frame the live character is past it (its world
/// z strictly greater than the line's), and stops the character's run.
class FinishLine : public KVBehaviour {
protected:
    void Update() override;
};
