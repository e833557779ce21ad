/*
 * Runs a mounted enemy in two stages. A repeating check measures the distance to the live
 * character and sets the running flag once; from then on the per-frame update hands the
 * character's current position to the navigation agent. Nothing here clears that flag, so a
 * character that gets back out of the radius is still followed. Contacts lead to damage or
 * straight to death, which switches off what the other methods work with.
 */
#include "game/mounts/HorseAI.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/mounts/Horse.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
// The scheduler is given this method as a string, so the name here must match the one passed to
// InvokeRepeating and CancelInvoke.
const TypeRegistration<HorseAI, ADamageable> kType{"HorseAI", {{"UpdateBehaviour", &HorseAI::UpdateBehaviour}}};

constexpr float kTransition = 0.25f;

Character* LiveCharacter(Player* player) {
    return player ? player->character.get() : nullptr;
}
}  // namespace

void HorseAI::Fields(FieldVisitor& f) {
    ADamageable::Fields(f);
    f("_trackTargetRadius", _trackTargetRadius);
    f("_anim", _anim);
    f("_characterAnim", _characterAnim);
}

void HorseAI::Awake() {
    ADamageable::Awake();
    _agent = GetComponent<NavMeshAgent>();
}

void HorseAI::Start() {
    // The first check comes one full period after the start, so even a character already in range
    // is noticed 0.2 s later.
    InvokeRepeating("UpdateBehaviour", UPDATE_RATE, UPDATE_RATE);
    if (_characterAnim) _characterAnim->CrossFade("RideIdle", kTransition);
    if (_anim) _anim->CrossFade("Idle_A", kTransition);
}

void HorseAI::UpdateBehaviour() {
    if (!GAME || GAME->state() != Game::States::Playing) return;
    // Between a revive's destruction of the old character and the new spawn there is none.
    Character* character = LiveCharacter(PLAYER.get());
    if (!character) return;
    const float distance = glm::distance(transform()->position(), character->transform()->position());
    if (distance < _trackTargetRadius && !_isRunning) {
        _isRunning = true;
        if (_anim) _anim->CrossFade("Run", kTransition);
        if (_characterAnim) _characterAnim->CrossFade("RideRun", kTransition);
    }
}

void HorseAI::Update() {
    ADamageable::Update();
    // Off the navigation mesh there is nowhere to go.
    if (!_isRunning || !_agent || !_agent->isOnNavMesh()) return;
    if (Character* character = LiveCharacter(PLAYER.get())) _agent->SetDestination(character->transform()->position());
}

void HorseAI::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject->CompareTag("Killer")) TakeDamage(1.0f);
    if (collision.transform->GetComponent<Horse>()) Kill();
}

void HorseAI::Kill() {
    ADamageable::Kill();
    if (_anim) _anim->CrossFade("Death", kTransition);
    if (_characterAnim) _characterAnim->CrossFade("Die", kTransition);
    // With its colliders off, the fallen horse no longer blocks the way while the death animations
    // play.
    for (Collider* c : GetComponentsInChildren<Collider>()) c->SetEnabled(false);
    SetEnabled(false);
    if (_agent) _agent->SetEnabled(false);
    // A dead rider never starts its chase.
    CancelInvoke("UpdateBehaviour");
}
