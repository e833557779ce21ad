/*
 * Moves a projectile in a chain of hops: Hop picks a target and starts a jump routine, whose
 * callback is Bounce, which counts the landing and starts the next Hop. The chain ends by
 * destroying the object, either in Hop when no target is near enough or in Bounce when the count
 * runs out.
 */
#include "game/projectiles/RicochetProjectile.h"

#include <glm/glm.hpp>

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "game/flow/Game.h"
#include "game/foundation/TransformHelper.h"

using namespace engine;

namespace {
const TypeRegistration<RicochetProjectile, KVBehaviour> kType{"RicochetProjectile"};
}

void RicochetProjectile::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("targetDetector", targetDetector);
    f("jumpCurve", jumpCurve);
    f("jumpHeight", jumpHeight);
    f("jumpDuration", jumpDuration);
    f("nbBouncesMax", nbBouncesMax);
    f("fxOnBounce", fxOnBounce);
}

void RicochetProjectile::Start() {
    StartRoutine(Hop());
}

Routine RicochetProjectile::Hop() {
    // The detector searches at the physics step: let it search at least once.
    co_await NextFixedStep();
    Transform* target = targetDetector ? targetDetector->currentTarget.get() : nullptr;
    // The comparison is strict: a target exactly 100 units away ends the chain.
    if (target && glm::distance(target->position(), transform()->position()) < _maxBounceDist) {
        StartRoutine(TransformHelper::DynamicDoJump(transform(), target, Vector3::up * 5.0f, jumpCurve, jumpHeight,
                                                    jumpDuration, [this] { Bounce(); }));
    } else {
        Destroy(gameObject());
    }
}

void RicochetProjectile::Bounce() {
    ++_nbBounces;
    // Counted before the test: with nbBouncesMax 2, landings 1 and 2 create the effect and hop on,
    // and landing 3 destroys the projectile without one.
    if (_nbBounces > nbBouncesMax) {
        Destroy(gameObject());
        return;
    }
    if (fxOnBounce) {
        ParticleSystem* fx =
            Instantiate(fxOnBounce, transform()->position(), Quaternion::identity, Game::LevelParent());
        if (fx) Destroy(fx->gameObject(), FX_LIFETIME);
    }
    StartRoutine(Hop());
}
