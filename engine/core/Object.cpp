/*
 * Gives each object its instance id and its lifeline, and routes destruction to the engine or to
 * DestroyNow.
 */
#include "engine/core/Object.h"

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
int g_nextInstanceId = 1;
}

void* Lifeline::operator new(std::size_t size) {
    return BlockPool::Allocate(size);
}
void Lifeline::operator delete(void* block, std::size_t size) noexcept {
    BlockPool::Free(block, size);
}

// The count starts at 1 for the object's own share; each Ref adds one, so the record can outlive
// the object.
Object::Object() : _lifeline(new Lifeline{this, 1}), _instanceId(g_nextInstanceId++) {}

Object::~Object() {
    _lifeline->target = nullptr;
    _lifeline->Release();
}

void Object::MarkDead() { _lifeline->target = nullptr; }

void Object::Revive() {
    _lifeline->target = nullptr;
    _lifeline->Release();
    // Old references keep the former record, whose target stays null, so they cannot see the
    // revived object.
    _lifeline = new Lifeline{this, 1};
    _instanceId = g_nextInstanceId++;
    _pendingDestroy = false;
}

void Object::Destroy(Object* obj, float delaySeconds) {
    if (!IsAlive(obj)) return;
    Engine::Current().ScheduleDestroy(obj, delaySeconds);
}

void Object::DestroyImmediate(Object* obj) {
    if (!IsAlive(obj)) return;
    obj->DestroyNow();
}

}  // namespace engine
