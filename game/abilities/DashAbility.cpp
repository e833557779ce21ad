#include "game/abilities/DashAbility.h"

#include <array>
#include <span>
#include <vector>

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Ease.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/hazards/Water.h"

using namespace engine;

namespace {
const TypeRegistration<DashAbility, AnAbilitySO> kType{"DashAbility"};

// The hidden caster cannot run a delay of its own: it is shown again by the Game component.
constexpr float kShowDelay = 0.01f;
constexpr float kHighRayStart = 100.0f;
constexpr float kHighRayLength = 200.0f;
constexpr float kLowRayLength = 100.0f;
constexpr float kLandingHeight = 1.0f;
}  // namespace

void DashAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("dashLength", dashLength);
    f("dashDuration", dashDuration);
    f("fxDash", fxDash);
    f("soundEndDash", soundEndDash);
}

void DashAbility::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    // Two effects a use, where the dash starts and where it ends, for a use and the next.
    if (fxDash) PrepareCopies(fxDash.get(), 4);
    PrepareSoundObject(soundEndDash.get());
}

void DashAbility::UseAbility(Character* caster) {
    PlaySound();
    Transform* body = caster->transform();
    // Taken once at the start, so the direction of the dash is fixed for its whole length.
    const glm::vec3 forward = body->forward();
    SpawnFx(body->position());
    caster->gameObject()->SetActive(false);
    // The tween is tied to the caster's transform and ends with it.
    Tweens::Move(body, body->position() + forward * dashLength, dashDuration)
        .SetEase(Ease::Linear)
        .OnComplete([this, caster] { EndDash(caster); });
}

void DashAbility::EndDash(Character* caster) {
    SpawnSoundObject(soundEndDash.get());
    PutBackOnGround(caster->transform());
    Game* game = KVBehaviour::GAME.get();
    // Holds a Ref instead of the raw pointer, because the caster may be gone when the delay ends;
    // then nothing is shown.
    auto show = [this, dashing = Ref<Character>(caster)] {
        if (!dashing) return;
        dashing->gameObject()->SetActive(true);
        SpawnFx(dashing->transform()->position());
    };
    if (game) {
        game->InvokeCallback(kShowDelay, show);
    } else {
        show();
    }
}

void DashAbility::SpawnFx(const glm::vec3& position) const {
    if (fxDash) Instantiate(fxDash.get(), position, Quaternion::identity, Game::LevelParent());
}

// Compares two rays along the caster's own down direction: one from just above it tells what lies
// directly below, one from 100 units higher finds the topmost surface over the same spot.
void DashAbility::PutBackOnGround(Transform* caster) {
    const glm::vec3 position = caster->position();
    const glm::vec3 down = -caster->up();
    RaycastHit below;
    // Starting 1 unit higher keeps ground level with the caster's position ahead of the ray.
    // Without a hit within 100 units the position stays as it is.
    if (!Physics::Raycast(position + Vector3::up * kLandingHeight, down, below, kLowRayLength)) return;
    const Water* water = below.collider->GetComponent<Water>();

    const glm::vec3 high = position + Vector3::up * kHighRayStart;
    RaycastHit fromAbove;
    const bool hitFromAbove = Physics::Raycast(high, down, fromAbove, kHighRayLength);
    // The first hit from above must belong to another object than the water. With water at y -1
    // and a bridge top at y 3 above a caster at y 0, the caster is set to 3 + 1 = 4.
    if (water && hitFromAbove && fromAbove.collider->gameObject() != water->gameObject()) {
        // Something covers the water: land on top of it.
        caster->SetPosition(fromAbove.point + Vector3::up * kLandingHeight);
        return;
    }
    // Everything on the way down, in a buffer that a column of a roof's parts does not fill.
    std::array<RaycastHit, 32> hits;
    // The order of the hits does not matter: one Obstacle point above the caster is enough, and
    // the landing height comes from fromAbove. For a caster at y 0 under an obstacle top at y 5
    // that gives 6.
    const int count = Physics::RaycastNonAlloc(high, down, hits, kHighRayLength);
    for (const RaycastHit& hit : std::span(hits.data(), static_cast<size_t>(count))) {
        if (hit.collider->CompareTag("Obstacle") && hit.point.y > position.y) {
            caster->SetPosition(fromAbove.point + Vector3::up * kLandingHeight);
            return;
        }
    }
}
