#pragma once

#include "game/input/Movable.h"

class Player : public Movable {
public:
    /// Turns the live character back to the player's own orientation; called at every pan end.
    virtual void WatchForward() {}
};
