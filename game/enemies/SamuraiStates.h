#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/foundation/StateMachine.h"

class AISamurai;
class ATargetDetector;
class Bomb;

/// The detector's current target, or nullptr (also without a detector).
engine::Transform* CurrentTarget(const engine::Ref<ATargetDetector>& detector);

/// Stands where it is.
class RoamingState : public IState {
public:
    explicit RoamingState(AISamurai* samurai) : _aiSamurai(samurai) {}
    void Enter() override;
    void Exit() override {}
    void Tick() override {}

private:
    void Roam() {}

    AISamurai* _aiSamurai;
};

/// Runs to the target and faces it.
class ChasingState : public IState {
public:
    ChasingState(AISamurai* aiSamurai, engine::Ref<ATargetDetector> targetDetector)
        : _aiSamurai(aiSamurai), _targetDetector(targetDetector) {}
    void Enter() override {}
    void Exit() override {}
    void Tick() override;

private:
    AISamurai* _aiSamurai;
    engine::Ref<ATargetDetector> _targetDetector;
};

/// Stops, faces the target and attacks.
class AttackState : public IState {
public:
    AttackState(AISamurai* aiSamurai, engine::Ref<ATargetDetector> targetDetector)
        : _aiSamurai(aiSamurai), _targetDetector(targetDetector) {}
    void Enter() override;
    void Exit() override;
    void Tick() override;

private:
    AISamurai* _aiSamurai;
    engine::Ref<ATargetDetector> _targetDetector;
    glm::vec3 _targetPosition{0.0f};
};

/// Runs away from the player's character, for good.
class EscapeState : public IState {
public:
    EscapeState(AISamurai* aiSamurai, engine::Ref<ATargetDetector> targetDetector)
        : _aiSamurai(aiSamurai), _targetDetector(targetDetector) {}
    void Enter() override;
    void Exit() override;
    void Tick() override;

private:
    AISamurai* _aiSamurai;
    engine::Ref<ATargetDetector> _targetDetector;
};

/// The kamikaze's run into the target; the bomb goes off once the target is close.
class BombState : public IState {
public:
    /// Finds the bomb among the samurai's active objects and makes the samurai's death explode it.
    BombState(AISamurai* aiSamurai, engine::Ref<ATargetDetector> targetDetector);
    void Enter() override {}
    void Exit() override {}
    void Tick() override;

    Bomb* bomb() const { return _bomb.get(); }

private:
    static constexpr float _minBombExplodeDistance = 7.0f;

    AISamurai* _aiSamurai;
    engine::Ref<ATargetDetector> _targetDetector;
    engine::Ref<Bomb> _bomb;
};
