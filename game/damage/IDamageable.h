#pragma once

/// What damage zones, explosions and water hurt or kill without knowing its kind.
class IDamageable {
public:
    virtual ~IDamageable() = default;

    virtual float hps() const = 0;
    virtual void SetHps(float value) = 0;
    virtual void TakeDamage(float damage) = 0;
    virtual void Kill() = 0;
};
