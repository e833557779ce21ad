#pragma once

#include "game/core/KVBehaviour.h"

/// Base of the game's screens. A screen is visible exactly while its object is active; `Display` and
/// `Hide` are the only operations that show or hide a whole screen, and callers always go through these
/// virtual slots. A screen binds its buttons in `Start`, which runs at the first frame after its object
/// was first activated: a screen never shown has bound nothing. Overrides call the base first.
/// Scenes may hold a plain `AMenu` as a placeholder screen, so the class can be instantiated.
class AMenu : public KVBehaviour {
public:
    /// Activates the screen's object.
    virtual void Display();
    /// Deactivates the screen's object (which stops the routines the screen started).
    virtual void Hide();
};
