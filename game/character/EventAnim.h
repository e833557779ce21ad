#pragma once

#include <string>

#include "game/core/KVBehaviour.h"

/// A trigger zone (tagged "EventAnim") that plays an animation on the character and changes its run
/// speed for a while.
class EventAnim : public KVBehaviour {
public:
    /// The animation trigger set on the character; "Slide", "Roll" and "Win" also have sounds.
    std::string animName;
    /// Run speed in the effect, as a multiple of the character's base speed.
    float speedMultiplier = 1.0f;
    /// Seconds the changed speed lasts.
    float delay = 0.0f;

    void Fields(engine::FieldVisitor& f) override;
};
