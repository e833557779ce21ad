#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// The contact and trigger hooks, as bits of `Component::contactHooks`.
enum ContactHook : uint8_t {
    kCollisionEnterHook = 1 << 0,
    kCollisionStayHook = 1 << 1,
    kCollisionExitHook = 1 << 2,
    kTriggerEnterHook = 1 << 3,
    kTriggerStayHook = 1 << 4,
    kTriggerExitHook = 1 << 5,
    kEveryContactHook = 0x3F,
};

/// A part of a game object. Carries the lifecycle hooks; the engine calls them in the order of the
/// frame (see Engine). `enabled` switches the per-frame hooks off; contact and trigger events are still
/// delivered to a disabled component.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return _enabled; }
    /// Runs OnEnable/OnDisable when the component enters or leaves the running world.
    void SetEnabled(bool value);
    /// Enabled, awake and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return _inWorld; }

    /// Execution order of the class: lower wakes and updates first (the hub -20, default 0).
    virtual int ExecutionOrder() const { return 0; }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnParticleCollision(GameObject*) {}

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    /// Starts a routine owned by this component; its first step runs inside this call. Deactivating or
    /// destroying the object stops it; disabling the component does not. On an inactive object it logs
    /// an error and does nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls the operation registered under `name` for this class after `seconds` of scaled time.
    /// Not stopped by deactivation or disabling; ends with the component.
    void Invoke(std::string_view name, float seconds);
    void InvokeRepeating(std::string_view name, float seconds, float repeatRate);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    /// Calls a registered operation by name at once; false when the class has none of that name.
    bool CallOperation(std::string_view name);

    /// True for components that take part in the per-frame hooks.
    virtual bool ReceivesFrameHooks() const { return true; }
    /// The contact and trigger hooks (`ContactHook` bits) that the class overrides; the physics calls no
    /// other. Every one for a component whose class was not known when it was added.
    uint8_t contactHooks() const { return _contactHooks; }

    /// Puts what the class keeps at run time back as a new instance has it, once the component has been
    /// destroyed, so that the engine can make its object again as a copy of the same template instead of
    /// a new one (its editor-set fields are copied again then). A class takes part by declaring its own
    /// override, which resets its members and calls its base class's first; copies holding a component
    /// of a class that does not declare one are never reused. False when the state can't be reset now.
    virtual bool ResetForReuse() { return true; }

protected:
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    friend class InvokeScheduler;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _inWorld = false;  // OnEnable ran and OnDisable has not
    bool _destroyed = false;
    int _frameIndex = -1;  // slot in the engine's frame list
    uint32_t _routineCount = 0;
    uint32_t _invokeCount = 0;
    uint8_t _contactHooks = kEveryContactHook;
};

/// The contact and trigger hooks that `T` or one of its bases below Component overrides. A hook that
/// they declare names their own class, and may be out of reach here (protected): either way the
/// requirement fails, and the hook counts as declared.
template <class T>
constexpr uint8_t ContactHooksOf() {
    using CollisionHook = void (Component::*)(const Collision&);
    using TriggerHook = void (Component::*)(Collider*);
    uint8_t hooks = 0;
    if constexpr (!requires {
                      { &T::OnCollisionEnter } -> std::same_as<CollisionHook>;
                  })
        hooks |= kCollisionEnterHook;
    if constexpr (!requires {
                      { &T::OnCollisionStay } -> std::same_as<CollisionHook>;
                  })
        hooks |= kCollisionStayHook;
    if constexpr (!requires {
                      { &T::OnCollisionExit } -> std::same_as<CollisionHook>;
                  })
        hooks |= kCollisionExitHook;
    if constexpr (!requires {
                      { &T::OnTriggerEnter } -> std::same_as<TriggerHook>;
                  })
        hooks |= kTriggerEnterHook;
    if constexpr (!requires {
                      { &T::OnTriggerStay } -> std::same_as<TriggerHook>;
                  })
        hooks |= kTriggerStayHook;
    if constexpr (!requires {
                      { &T::OnTriggerExit } -> std::same_as<TriggerHook>;
                  })
        hooks |= kTriggerExitHook;
    return hooks;
}

/// The base of scripted components.
class Behaviour : public Component {};

}  // namespace engine
