#include "game/enemies/Samurai.h"

#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"

Samurai::SamuraiEvent Samurai::onSamuraiKilled;

namespace {
const engine::TypeRegistration<Samurai, ADamageable> kType{"Samurai"};
engine::StaticReset g_reset([] { Samurai::onSamuraiKilled.RemoveAll(); });
}  // namespace

void Samurai::Kill() {
    ADamageable::Kill();
    if (_isDead) return;
    _isDead = true;
    SetHps(0.0f);
    onSamuraiKilled.Invoke(this);
}
