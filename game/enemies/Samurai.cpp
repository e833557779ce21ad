/*
 * Turns contact with objects tagged "Killer" into damage and sound, and carries out the death
 * sequence. Kill raises the death flag before anything else, then runs the base class's kill, the
 * animation, the static event, the weapons and the layer change in that order.
 */
#include "game/enemies/Samurai.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "game/detectors/ATargetDetector.h"
#include "game/sound/Sounds.h"

using namespace engine;

Samurai::SamuraiEvent Samurai::onSamuraiKilled;

namespace {
const TypeRegistration<Samurai, ADamageable> kType{"Samurai"};
// The event is static and outlives any one samurai, so its listeners are dropped here together.
engine::StaticReset g_reset([] { Samurai::onSamuraiKilled.RemoveAll(); });

constexpr const char* kDeadLayer = "IgnoreThemself&Player";
}  // namespace

void Samurai::Fields(FieldVisitor& f) {
    ADamageable::Fields(f);
    f("targetDetector", targetDetector);
    f("aimPos", aimPos);
    f("weapons", weapons);
    f("sumo", sumo);
    f("animSpeed", animSpeed);
}

void Samurai::Awake() {
    ADamageable::Awake();
    _animator = GetComponent<Animator>();
    if (_animator) _animator->speed = animSpeed;
}

void Samurai::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider || !collision.collider->gameObject()->CompareTag("Killer")) return;
    TakeDamage(1.0f);
    PlayHitSound();
}

void Samurai::PlayHitSound() {
    SoundManager* sounds = Sounds();
    if (!sounds) return;
    const std::string name = sumo ? std::string("HitSumo") : "DeathMan" + std::to_string(Random::Range(1, 8));
    sounds->PlayEffect(name, 1.0f, Random::Range(0.8f, 1.2f));
}

void Samurai::Kill() {
    if (_isDead) return;
    // Set before the base call and the event, so a Kill that either of them leads to returns at
    // the guard.
    _isDead = true;
    ADamageable::Kill();
    SetHps(0.0f);
    if (_animator) _animator->SetTrigger("Die");
    // Listeners see isDead() true, while the weapons are still enabled and the object is on its
    // old layer.
    onSamuraiKilled.Invoke(this);
    for (const Ref<Collider>& weapon : weapons)
        if (weapon) weapon->SetEnabled(false);
    const int layer = LayerMask::NameToLayer(kDeadLayer);
    // A negative index means the layer does not exist; the samurai is then dead but keeps its old
    // layer.
    if (layer >= 0) {
        gameObject()->SetLayer(layer);
    } else {
        Log::Error("Samurai: no layer named '{}'", kDeadLayer);
    }
}
