/*
 * Steers a companion by setting its rigidbody's velocity each frame. A repeating search supplies
 * the target, Update chooses between escorting, sprinting, chasing and biting, and FixedUpdate
 * probes the ground ahead to trigger jumps. Update replaces only the horizontal velocity, which
 * lets the jump impulse act.
 */
#include "game/mounts/Animal.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/foundation/KVTool.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
// InvokeRepeating in Start finds the search by this string, so the two names must stay the same.
const TypeRegistration<Animal, KVBehaviour> kType{"Animal", {{"DetectTarget", &Animal::DetectTarget}}};

constexpr float kSearchPeriod = 1.0f;
constexpr float kProbeHeight = 1.0f;
constexpr float kProbeAhead = 5.0f;
constexpr float kProbeLength = 5.0f;
}  // namespace

void Animal::Awake() {
    KVBehaviour::Awake();
    _rb = GetComponent<Rigidbody>();
    _anim = GetComponentInChildren<Animator>();
}

void Animal::Start() {
    InvokeRepeating("DetectTarget", kSearchPeriod, kSearchPeriod);
    if (_anim) _anim->SetTrigger("Run");
}

void Animal::DetectTarget() {
    // A search that finds nothing leaves the earlier target in place.
    if (Samurai* samurai = KVTool::FindClosestComponent<Samurai>(transform()->position(), TARGET_RANGE))
        _target = samurai->transform();
}

void Animal::Update() {
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    if (!character || !_rb) return;
    const glm::vec3 own = transform()->position();
    const glm::vec3 characterPos = character->transform()->position();
    const float toCharacter = glm::distance(characterPos, own);

    // Default goal: a point beside the character, used unless a target is being chased.
    const glm::vec3 escort = characterPos + character->transform()->right() * ESCORT_OFFSET;
    glm::vec3 heading = escort - own;
    _speed = character->runSpeed;
    if (_target) {
        if (toCharacter > LEASH_WITH_TARGET) {
            _speed = 2.0f * character->runSpeed;
        } else if (glm::distance(own, _target->position()) < TARGET_RANGE) {
            // Runs in each frame spent within reach, while the heading stays on the escort point.
            Attack();
        } else {
            heading = _target->position() - own;
        }
    } else if (toCharacter > LEASH) {
        _speed = 2.0f * character->runSpeed;
    } else {
        // Matching the character's real speed makes the companion stop when the character stops.
        _speed = character->rb ? glm::length(character->rb->velocity()) : 0.0f;
    }

    heading = Vector3::Normalized(heading);
    const float yaw = Quaternion::EulerAngles(Quaternion::LookRotation(heading)).y;
    transform()->SetEulerAngles(glm::vec3(0.0f, yaw, 0.0f));
    // Vertical velocity is passed through so that gravity and jumps keep working.
    _rb->SetVelocity(glm::vec3(heading.x * _speed, _rb->velocity().y, heading.z * _speed));
}

void Animal::Attack() {
    if (Samurai* samurai = _target->GetComponent<Samurai>()) samurai->TakeDamage(1.0f);
}

void Animal::FixedUpdate() {
    // For an upright animal at height 0 the ray starts 5 units ahead at height 1 and ends at -4,
    // so a deeper drop counts as a gap.
    const glm::vec3 origin = transform()->position() + Vector3::up * kProbeHeight + transform()->forward() * kProbeAhead;
    if (!Physics::Raycast(origin, -transform()->up(), kProbeLength)) Jump();
}

void Animal::Jump() {
    // FixedUpdate calls this on each step over a gap; after a jump at 5.0 s, a call at 6.0 s is
    // still refused.
    if (Time::time() - _jumpTime <= JUMP_INTERVAL) return;
    _jumpTime = Time::time();
    if (_rb) _rb->AddForce(Vector3::up * JUMP_IMPULSE, ForceMode::Impulse);
    if (_anim) _anim->SetTrigger("Jump");
}
