#pragma once

#include "engine/core/Object.h"
#include "game/input/Movable.h"

class Character;

class Player : public Movable {
public:
    /// The live character; none before the first spawn.
    engine::Ref<Character> character;

    /// Turns the live character back to the player's own orientation; called at every pan end.
    virtual void WatchForward() {}
};
