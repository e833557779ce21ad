#include "game/obstacles/MovingObject.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<MovingObject, KVBehaviour> kType{"MovingObject"};
constexpr float kSoundDistance = 75.0f;
}  // namespace

void MovingObject::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("movingObject", movingObject);
    f("movingDuration", movingDuration);
    f("startTime", startTime);
    f("stopTime", stopTime);
    f("endPos", endPos);
    f("oneMoveTrigger", oneMoveTrigger);
}

void MovingObject::Awake() {
    KVBehaviour::Awake();
    // Each obstacle has its own sound entry, so one obstacle never silences another.
    _soundKey = std::to_string(GetInstanceID());
}

void MovingObject::Start() {
    if (!movingObject) return;
    _startPos = movingObject->position();
    if (!oneMoveTrigger) InvokeCallback(startTime, [this] { MoveOut(); });
}

void MovingObject::MoveOut() {
    if (endPos) MoveTo(endPos->position(), true);
}

void MovingObject::MoveBack() {
    MoveTo(_startPos, false);
}

void MovingObject::MoveTo(const glm::vec3& end, bool out) {
    if (!movingObject) return;
    PlaySlideSound();
    // Callbacks small enough to be held without the heap: this obstacle moves all level long. The wait is
    // this component's own routine, and the move's completion is dropped with the component (OnDestroy).
    _move = Tweens::Move(movingObject.get(), end, movingDuration).OnComplete([this, out] {
        InvokeCallback(stopTime, [this, out] { out ? MoveBack() : MoveOut(); });
    });
}

void MovingObject::OnDestroy() {
    // The moved part may outlive this component: it ends its move, and nothing follows.
    _move.OnComplete(nullptr);
    KVBehaviour::OnDestroy();
}

void MovingObject::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player") || !movingObject || !endPos) return;
    PlaySlideSound();
    Tweens::Move(movingObject.get(), endPos->position(), movingDuration);
}

void MovingObject::PlaySlideSound() {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect("Wallslide", 1.0f, Random::Range(0.8f, 1.2f), transform(), kSoundDistance, false,
                           _soundKey);
}
