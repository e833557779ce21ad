/*
 * Holds the parts of a component that need the engine. Enabling and destruction go through the
 * engine's world entry and exit, while routines and delayed calls are handed to its schedulers
 * with this component as owner. Hooks run guarded and may change the very component they run on,
 * so its state is tested again afterwards.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Schedulers.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return _gameObject->transform(); }
const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // On an inactive object only the flag changes; activating the object later reads it.
    if (_destroyed || !_gameObject || !_gameObject->activeInHierarchy()) return;
    if (value && !_inWorld) {
        if (!_awoken) {
            _awoken = true;
            GuardedCall(this, "Awake", [this] { Awake(); });
        }
        // Awake may have disabled this component, deactivated its object or already entered the
        // world by toggling it, so all three are tested again.
        if (_enabled && !_inWorld && _gameObject->activeInHierarchy()) Engine::Current().EnterWorld(this);
    } else if (!value && _inWorld) {
        Engine::Current().LeaveWorld(this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine) return {};
    if (!_gameObject || !_gameObject->activeInHierarchy() || _destroyed) {
        Log::Error("Coroutine couldn't be started because the game object '{}' is inactive!",
                   _gameObject ? _gameObject->name() : std::string());
        return {};
    }
    return Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle) Engine::Current().routines().Stop(handle.id);
}

void Component::StopAllRoutines() { Engine::Current().routines().StopAllOf(*this); }

void Component::Invoke(std::string_view name, float seconds) {
    Engine::Current().invokes().Add(*this, name, seconds, 0.0f, false);
}

void Component::InvokeRepeating(std::string_view name, float seconds, float repeatRate) {
    Engine::Current().invokes().Add(*this, name, seconds, repeatRate, true);
}

void Component::CancelInvoke(std::string_view name) { Engine::Current().invokes().Cancel(*this, name); }
void Component::CancelInvoke() { Engine::Current().invokes().CancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Current().invokes().IsInvoking(*this, name); }

bool Component::CallOperation(std::string_view name) {
    // typeid of `*this` gives the derived class, even when the call comes through a Component
    // pointer.
    const TypeInfo::Operation* op = TypeRegistry::Get().FindOperation(typeid(*this), name);
    if (!op) return false;
    (*op)(*this);
    return true;
}

void Component::DestroyNow() {
    if (_destroyed || !_gameObject) return;
    if (this == _gameObject->transform()) {
        Log::Error("Destroying the transform component is not permitted. Destroy the game object instead.");
        return;
    }
    Engine& engine = Engine::Current();
    Ref<Component> self(this);
    if (_inWorld) engine.LeaveWorld(this);
    engine.routines().StopAllOf(*this);
    // OnDisable may already have destroyed this component through a nested call; the reference is
    // tested so that OnDestroy does not run twice.
    if (_awoken && self) GuardedCall(this, "OnDestroy", [this] { OnDestroy(); });
    // Comes after OnDestroy, so that calls scheduled by that hook are dropped too.
    engine.invokes().CancelAll(*this);
    if (_destroyed) return;
    _destroyed = true;
    MarkDead();
    auto& list = _gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (it != list.end()) {
        // Ownership is moved out before the erase, which would otherwise delete the component
        // while its own method runs; the graveyard deletes it later.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        engine.Bury(std::move(owned));
    }
}

}  // namespace engine
