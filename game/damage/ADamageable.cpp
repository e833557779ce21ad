/*
 * Keeps hit points and a countdown that blocks further damage. TakeDamage filters a hit,
 * _TakeDamage subtracts it and either fires onDamageTaken or calls the virtual Kill, and Update
 * runs the countdown down. Awake must run first, because hit points are zero until it copies
 * baseHps and a target at zero refuses damage and healing alike.
 */
#include "game/damage/ADamageable.h"

#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/Cam.h"
#include "game/sound/Sounds.h"
#include "services/KVManager.h"
#include "services/haptics/VibrationManager.h"

using namespace engine;

float ADamageable::INVINCIBILITY_TIME = 0.1f;

namespace {
const TypeRegistration<ADamageable, KVBehaviour> kType{"ADamageable"};
}

void ADamageable::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("itemFirstHit", itemFirstHit);
    f("fractures", fractures);
    f("baseHps", baseHps);
}

bool ADamageable::ResetForReuse() {
    if (!KVBehaviour::ResetForReuse()) return false;
    onDamageTaken.RemoveAll();
    onKilled.RemoveAll();
    // A copy readied and never woken has no room yet for the listeners its next use adds.
    onDamageTaken.Reserve(2);
    onKilled.Reserve(4);
    _invincibilityTimer = 0.0f;
    _hps = 0.0f;
    return true;
}

void ADamageable::Awake() {
    KVBehaviour::Awake();
    _hps = baseHps;
}

void ADamageable::TakeDamage(float damage) {
    // With 0.1 seconds of invincibility, a hit at 1.00 blocks one at 1.05; the blocked hit does
    // not restart the timer.
    if (_invincibilityTimer > 0.0f) return;
    if (_hps <= 0.0f) return;
    _TakeDamage(damage);
    _invincibilityTimer = INVINCIBILITY_TIME;
}

void ADamageable::_TakeDamage(float damage) {
    _hps -= damage;
    if (itemFirstHit) BreakEffect();
    // Exactly zero counts as dead: 3 points and a hit of 3 go to Kill, and onDamageTaken stays
    // silent.
    if (_hps > 0.0f) {
        onDamageTaken.Invoke(damage);
    } else {
        Kill();
    }
}

void ADamageable::BreakEffect() {
    CAM->CamShake(0.2f, 0.2f);
    itemFirstHit->SetActive(false);
    fractures->SetActive(true);
    const glm::vec3 centre = transform()->position() + Vector3::up;
    for (Rigidbody* body : fractures->GetComponentsInChildren<Rigidbody>())
        body->AddExplosionForce(100.0f, centre, 10.0f, 0.0f, ForceMode::Force);
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("BreakBarrel", 1.0f, Random::Range(0.8f, 1.2f));
}

void ADamageable::Heal(float healAmount, bool allowOverHeal) {
    if (_hps <= 0.0f) return;
    _hps += healAmount;
    // With a base of 3 and 2 points left, healing 5 gives 3, or 7 when over-healing is allowed.
    if (!allowOverHeal && _hps > baseHps) _hps = baseHps;
}

// Leaves the hit points alone and does not check for a repeated call; an override that needs
// either adds it, as Character::Kill does.
void ADamageable::Kill() {
    // A map played without the hub (previewed on its own) has no haptics either.
    if (KVMANAGER && KVMANAGER->vibrationManager()) KVMANAGER->vibrationManager()->SoftImpact(0.03f, "");
    onKilled.Invoke();
}

void ADamageable::SetInvincible(float duration, bool overrideCurrent) {
    // With 2 seconds left, a duration of 0.5 keeps the 2, or becomes 0.5 with overrideCurrent.
    _invincibilityTimer = overrideCurrent ? duration : std::max(duration, _invincibilityTimer);
}

void ADamageable::Update() {
    if (_invincibilityTimer > 0.0f) _invincibilityTimer -= Time::deltaTime();
}
