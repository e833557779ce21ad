#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/core/KVBehaviour.h"
#include "game/damage/IDamageable.h"

/// Hit points with a short invincibility after every accepted hit, an optional break effect, a heal
/// and a kill. The concrete kinds override the kill (and some the wake-up and the per-frame step).
class ADamageable : public KVBehaviour, public IDamageable {
public:
    using FloatEvent = engine::Event<float>;

    /// The invincibility that follows every accepted hit, in seconds.
    static float INVINCIBILITY_TIME;

    /// The intact model hidden by the break effect; may be empty.
    engine::Ref<engine::GameObject> itemFirstHit;
    /// The broken pieces, inactive until the break effect shows them.
    engine::Ref<engine::GameObject> fractures;
    float baseHps = 0.0f;
    /// Fired after a hit that left the object alive, with its damage.
    FloatEvent onDamageTaken;
    engine::Event<> onKilled;

    void Fields(engine::FieldVisitor& f) override;

    float hps() const override { return _hps; }
    void SetHps(float value) override { _hps = value; }
    bool isAlive() const { return _hps > 0.0f; }
    bool IsInvincible() const { return _invincibilityTimer > 0.0f; }
    float invincibilityTimer() const { return _invincibilityTimer; }

    void Awake() override;
    bool ResetForReuse() override;
    void TakeDamage(float damage) override;
    virtual void Heal(float healAmount, bool allowOverHeal);
    void Kill() override;
    /// With `overrideCurrent` the timer becomes `duration`; otherwise it is never shortened.
    void SetInvincible(float duration, bool overrideCurrent);

protected:
    ADamageable() = default;

    /// The accepted hit itself.
    virtual void _TakeDamage(float damage);
    /// The invincibility countdown; overrides begin with it.
    void Update() override;

    float _invincibilityTimer = 0.0f;

private:
    void BreakEffect();

    float _hps = 0.0f;
};
