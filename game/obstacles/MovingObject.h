#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/core/KVBehaviour.h"

/// Slides a part of the course between its start and a far point: out, pause, back, pause, endlessly
/// after a start delay; or, with `oneMoveTrigger`, only once each time the character enters its trigger.
/// The duration and the pause are read at every move, so changing them slows the next moves.
class MovingObject : public KVBehaviour {
public:
    engine::Ref<engine::Transform> movingObject;
    /// Seconds per move.
    float movingDuration = 1.0f;
    /// Seconds before the first move.
    float startTime = 0.0f;
    /// Seconds of pause after each move.
    float stopTime = 0.0f;
    /// The far point; its position is read at each move.
    engine::Ref<engine::Transform> endPos;
    /// No endless cycle: only the trigger moves it.
    bool oneMoveTrigger = false;

    /// The near point, taken at the first frame.
    glm::vec3 _startPos{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroy() override;

private:
    void MoveOut();
    void MoveBack();
    /// Then, after `stopTime`, back to the start when `out`, else out again.
    void MoveTo(const glm::vec3& end, bool out);
    void PlaySlideSound();

    std::string _soundKey;
    engine::Tween _move;
};
