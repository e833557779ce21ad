#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/foundation/StateMachine.h"

class ATargetDetector;
class Samurai;
class RoamingState;
class ChasingState;
class AttackState;
class EscapeState;
class BombState;

/// The brain of a samurai on foot: a state machine (roam, chase, attack, flee, or the kamikaze's bomb
/// run) over the target of the samurai's detector, moving it with its navigation agent. The machine is
/// built anew every time play starts, a revive included.
class AISamurai : public KVBehaviour {
public:
    // Level data.
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    /// At or below this distance a chasing samurai attacks (a kamikaze starts its bomb run).
    float attackRange = 0.0f;
    /// Never flees.
    bool _stay = false;
    /// At or below this distance a fireball character makes the samurai flee.
    float _escapeRange = 50.0f;
    bool _isKamikaze = false;

    /// Empty until play first starts.
    std::unique_ptr<StateMachine> stateMachine;
    engine::Ref<Samurai> mySamurai;
    bool IsEscaping = false;

    AISamurai();
    ~AISamurai() override;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Turns a step toward `destination` about the vertical axis, by a factor of five physics steps.
    void FaceTarget(const glm::vec3& destination);

protected:
    void Update() override;
    virtual void InitStateMachine();

private:
    void StartAI(Game::States state);
    bool EscapeCondition() const;
    /// A missing target counts as out of range.
    bool TargetInAttackRange() const;

    // The states of the current machine; replaced with it.
    std::unique_ptr<RoamingState> _roaming;
    std::unique_ptr<ChasingState> _chasing;
    std::unique_ptr<AttackState> _attack;
    std::unique_ptr<EscapeState> _escape;
    std::unique_ptr<BombState> _bombState;
    engine::Ref<ATargetDetector> _detector;
    engine::Ref<Game> _game;
    engine::ListenerToken _stateChangeToken;
};
