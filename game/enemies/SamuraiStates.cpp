/*
 * Drives an AISamurai through its navigation agent and its facing, one small class per behaviour.
 * The chase, attack and bomb states read the detector's target afresh in each Tick and do nothing
 * while there is none; the escape state steers by the player's character instead. AttackState and
 * EscapeState change shared state in Enter that their Exit undoes, so the two calls must stay
 * paired.
 */
#include "game/enemies/SamuraiStates.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/character/Character.h"
#include "game/detectors/ATargetDetector.h"
#include "game/enemies/AISamurai.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
constexpr float kFleeDistance = 10.0f;

NavMeshAgent* Agent(const AISamurai* ai) {
    return ai->navMeshAgent.get();
}
glm::vec3 OwnPosition(const AISamurai* ai) {
    return ai->transform()->position();
}
}  // namespace

Transform* CurrentTarget(const Ref<ATargetDetector>& detector) {
    return detector ? detector->currentTarget.get() : nullptr;
}

void RoamingState::Enter() {
    // Sending the agent to its own position replaces the destination left by an earlier state,
    // which it would otherwise keep walking to.
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetDestination(OwnPosition(_aiSamurai));
}

void ChasingState::Tick() {
    const Transform* target = CurrentTarget(_targetDetector);
    if (!target) return;
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetDestination(target->position());
    _aiSamurai->FaceTarget(target->position());
}

void AttackState::Enter() {
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetIsStopped(true);
}

void AttackState::Exit() {
    // The stop flag belongs to the agent, not to this state; left set, it would hold the samurai
    // in place in the next state too.
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetIsStopped(false);
}

void AttackState::Tick() {
    const Transform* target = CurrentTarget(_targetDetector);
    if (!target) return;
    _targetPosition = target->position();
    if (Animator* animator = _aiSamurai->mySamurai ? _aiSamurai->mySamurai->animator() : nullptr)
        animator->SetTrigger("Attack");
    _aiSamurai->FaceTarget(_targetPosition);
}

void EscapeState::Enter() {
    _aiSamurai->IsEscaping = true;
}

void EscapeState::Exit() {
    _aiSamurai->IsEscaping = false;
}

void EscapeState::Tick() {
    const Character* character = KVBehaviour::PLAYER ? KVBehaviour::PLAYER->character.get() : nullptr;
    // A flee that outlives the character (a respawn) waits for the next one.
    if (!character) return;
    const glm::vec3 own = OwnPosition(_aiSamurai);
    // The flee point lies 10 units beyond the samurai on the line from the character. With the
    // character at (0, 0, 0) and the samurai at (3, 0, 4), away is (0.6, 0, 0.8) and the point is
    // (9, 0, 12). It is recomputed each Tick, so it keeps moving ahead of the samurai.
    const glm::vec3 away = Vector3::Normalized(own - character->transform()->position());
    const glm::vec3 fleePoint = own + away * kFleeDistance;
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetDestination(fleePoint);
    _aiSamurai->FaceTarget(fleePoint);
}

BombState::BombState(AISamurai* aiSamurai, Ref<ATargetDetector> targetDetector)
    : _aiSamurai(aiSamurai), _targetDetector(targetDetector) {
    _bomb = aiSamurai->GetComponentInChildren<Bomb>(false);
    if (_bomb && aiSamurai->mySamurai) {
        // The handler captures its own reference to the bomb rather than this state, so it does
        // not depend on the state's lifetime, and it tests the reference again when the death
        // comes.
        Ref<Bomb> bomb = _bomb;
        aiSamurai->mySamurai->onKilled.Add(bomb.get(), [bomb] {
            if (bomb) bomb->Explode();
        });
    }
}

void BombState::Tick() {
    const Transform* target = CurrentTarget(_targetDetector);
    if (!target) return;
    _aiSamurai->FaceTarget(target->position());
    if (NavMeshAgent* agent = Agent(_aiSamurai)) agent->SetDestination(target->position());
    // The limit is strict: at exactly 7 units nothing happens, at 6.9 the bomb goes off. The call
    // repeats on later ticks in range, and again at death, which relies on Explode ignoring
    // repeats.
    if (_bomb && glm::distance(target->position(), OwnPosition(_aiSamurai)) < _minBombExplodeDistance)
        _bomb->Explode();
}
