#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleSound.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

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
    if (endPos) MoveTo(endPos->position(), &MovingObject::MoveBack);
}

void MovingObject::MoveBack() {
    MoveTo(_startPos, &MovingObject::MoveOut);
}

void MovingObject::MoveTo(const glm::vec3& end, void (MovingObject::*next)()) {
    if (!movingObject) return;
    PlaySlideSound();
    // The moved part may outlive this component: the completion checks that the component is still there.
    Ref<MovingObject> self(this);
    Tweens::Move(movingObject.get(), end, movingDuration).OnComplete([self, next] {
        if (self) self->InvokeCallback(self->stopTime, [obj = self.get(), next] { (obj->*next)(); });
    });
}

void MovingObject::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player") || !movingObject || !endPos) return;
    PlaySlideSound();
    Tweens::Move(movingObject.get(), endPos->position(), movingDuration);
}

void MovingObject::PlaySlideSound() {
    if (SoundManager* sounds = ObstacleSound())
        sounds->PlayEffect("Wallslide", 1.0f, Random::Range(0.8f, 1.2f), transform(), kSoundDistance, false,
                           _soundKey, 0.03f);
}
