/*
 * Bursts a crate when something tagged "Killer" touches it or hits it with particles, or when
 * other code calls Breaking, as ExplosionDamage does. Breaking hands the pieces over to the level,
 * pushes them apart and leaves each to a tween that ends in its destruction. The crate itself is
 * only deactivated.
 */
#include "game/hazards/Box.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/camera/Cam.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<Box, KVBehaviour> kType{"Box", {{"Breaking", &Box::Breaking}}};
constexpr const char* kKillerTag = "Killer";
}  // namespace

void Box::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("fractures", fractures);
}

void Box::OnCollisionEnter(const Collision& collision) {
    if (collision.transform && collision.transform->gameObject()->CompareTag(kKillerTag)) Breaking();
}

void Box::OnParticleCollision(GameObject* other) {
    if (other && other->CompareTag(kKillerTag)) Breaking();
}

void Box::Breaking() {
    if (CAM) CAM->CamShake(0.2f, 0.2f);
    if (fractures) {
        // The pieces leave before the crate is deactivated below; any still under it would go
        // inactive with it.
        fractures->transform()->SetParent(Game::LevelParent(), true);
        fractures->SetActive(true);
        const glm::vec3 centre = transform()->position() + Vector3::up;
        for (Rigidbody* piece : fractures->GetComponentsInChildren<Rigidbody>()) {
            piece->AddExplosionForce(PIECE_FORCE, centre, PIECE_RADIUS, 0.0f, ForceMode::Force);
            // 1 s of flight plus 2 s of shrinking: a piece goes 3 s after the break. The handle
            // covers a piece destroyed sooner.
            Tweens::Scale(piece->transform(), 0.01f, PIECE_SHRINK)
                .SetDelay(PIECE_FLIGHT)
                .OnComplete([pieceObject = Ref<GameObject>(piece->gameObject())] {
                    if (pieceObject) Object::Destroy(pieceObject.get());
                });
        }
    }
    gameObject()->SetActive(false);
}
