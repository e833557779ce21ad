/*
 * Turns an airborne character's entry into a roll with a bounce, then undoes the temporary changes
 * by a timer. The sphere collider and the animator speed are altered together at entry and
 * restored together after 0.25 s.
 */
#include "game/obstacles/AutoRoll.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/character/Character.h"
#include "game/player/Player.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<AutoRoll, KVBehaviour> kType{"AutoRoll"};
constexpr float kBounceForce = 15.0f;
constexpr float kRollTime = 0.25f;
constexpr float kRollAnimationSpeed = 2.0f;
}  // namespace

void AutoRoll::OnTriggerEnter(Collider* other) {
    // Looks on the collider's own object, so a collider on a child without a Character does not
    // trigger the roll.
    Character* entering = other->gameObject()->GetComponent<Character>();
    if (!entering) return;
    // The ground test and the collider are the live character's; the roll is the entering one's.
    Character* live = PLAYER ? PLAYER->character.get() : nullptr;
    if (!live || live->_isGrounded) return;

    Ref<SphereCollider> feet(live->GetComponent<SphereCollider>());
    if (feet) feet->SetEnabled(false);
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("Woosh2", 0.3f, Random::Range(0.8f, 1.2f));
    Ref<Animator> animator = entering->animator;
    if (animator) {
        animator->SetTrigger("Roll");
        // At double speed, the quarter second covers half a second of animation.
        animator->speed = kRollAnimationSpeed;
    }
    entering->Jump(kBounceForce, /*sound=*/false, /*forceJump=*/true);
    // Either object may be gone when the timer ends, so each Ref is tested separately.
    InvokeCallback(kRollTime, [feet, animator] {
        if (feet) feet->SetEnabled(true);
        if (animator) animator->speed = 1.0f;
    });
}
