#pragma once

#include <string>

#include "game/abilities/AnAbilitySO.h"

/// The leap: a short wind-up, a throw high and forward, then a slam down.
class JumpAbility : public AnAbilitySO {
public:
    /// Trigger of the wind-up.
    std::string animationTrigger;
    /// Run speed during the wind-up, times the character's base speed.
    float speedMultiplier = 1.0f;

    /// Seconds of wind-up before the leap.
    static constexpr float WIND_UP_TIME = 0.35f;
    /// The leap's upward velocity change.
    static constexpr float LEAP_UP = 40.0f;
    /// Seconds after the leap when the vertical velocity is set to SLAM_SPEED (negative: down).
    static constexpr float SLAM_DELAY = 1.0f;
    static constexpr float SLAM_SPEED = -15.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;

private:
    static void Leap(Character* caster);
};
