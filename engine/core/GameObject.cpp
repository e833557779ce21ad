/*
 * Builds game objects, keeps their cached active flags in step with the hierarchy, and tears them
 * down. An object is active in the hierarchy when it has a scene, is switched on itself and has no
 * inactive parent. SetActive and AttachToScene first rewrite that flag down the tree, then pass
 * the changed root to the Engine, which runs the component hooks. Destruction goes the same way
 * before it runs OnDestroy and hands the hierarchy over for release. The shared scratch lists tie
 * this work to the main thread.
 */
#include "engine/core/GameObject.h"

#include "engine/core/CallbackGuard.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Schedulers.h"
#include "engine/core/Scratch.h"

namespace engine {

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    auto transform = std::make_unique<Transform>();
    transform->_contactHooks = ContactHooksOf<Transform>();
    transform->_gameObject = this;
    // The transform does not pass through AddComponentInstance, so it is marked awake by hand and
    // no Awake is left pending for it.
    transform->_awoken = true;
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

// Goes from the last component to the first, so the transform, added by the constructor, outlives
// the others.
GameObject::~GameObject() {
    while (!_components.empty()) _components.pop_back();
}

GameObject* GameObject::Create(std::string name) {
    Engine& engine = Engine::Current();
    auto* go = new GameObject(std::move(name));
    engine.RegisterGameObject(go);
    Scene& scene = engine.activeScene();
    go->_scene = &scene;
    scene.AddRoot(go);
    go->_activeInHierarchy = true;
    return go;
}

// With no scene, RefreshActiveFlags yields inactive, so nothing here wakes until AttachToScene
// gives the object one.
GameObject* GameObject::CreateDetached(std::string name) {
    auto* go = new GameObject(std::move(name));
    Engine::Current().RegisterGameObject(go);
    return go;
}

// A layer out of range, such as -1 or 32, is logged and leaves the old one in place.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    if (layer == _layer) return;
    _layer = layer;
    if (_transform) _transform->NoteChange();
}

// Under an inactive parent only the object's own switch changes: the refresh returns 0 and no hook
// runs.
void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    int change = RefreshActiveFlags();
    if (change > 0) {
        Engine::Current().ActivateHierarchy(this);
    } else if (change < 0) {
        Engine::Current().DeactivateHierarchy(this);
    }
}

// Returns 1 when this object became active, -1 when it became inactive, 0 when nothing changed or
// it is destroyed. Runs no hooks itself; the caller passes the change on to the Engine.
int GameObject::RefreshActiveFlags() {
    if (_destroyed) return 0;
    Transform* parent = _transform->parent();
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    bool now = _scene != nullptr && _activeSelf && parentActive;
    // Descendants depend on what lies above only through this flag, so if it stays the same the
    // walk can be skipped.
    if (now == _activeInHierarchy) return 0;
    // Flags first, so that the hooks see the new state (an OnDisable reads activeInHierarchy false).
    static ScratchLists<GameObject*> scratch;  // main thread only, as every change of the hierarchy
    auto lease = scratch.Take();
    std::vector<GameObject*>& stack = *lease;
    stack.push_back(this);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        Transform* p = go->_transform->parent();
        // A child is pushed only after its parent's flag is written, so the parent's new value is
        // read here. With A switched on, its child B off and B's child C on, the flags become
        // true, false, false.
        bool pa = (go == this) ? parentActive : p->gameObject()->_activeInHierarchy;
        go->_activeInHierarchy = go->_scene != nullptr && go->_activeSelf && pa;
        for (Transform* c : go->_transform->children()) stack.push_back(c->gameObject());
    }
    return now ? 1 : -1;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (Transform* c : _transform->children()) c->gameObject()->SetSceneRecursive(scene);
}

void GameObject::AttachToScene(Scene& scene, Transform* parent, bool worldPositionStays) {
    if (_scene || _transform->parent()) {
        Log::Error("AttachToScene: '{}' is not a detached root", name());
        return;
    }
    if (parent) {
        _transform->SetParent(parent, worldPositionStays);  // joins the parent's scene and wakes
        return;
    }
    // The scene must be set throughout the tree before the refresh, since an object with a null
    // scene counts as inactive.
    SetSceneRecursive(&scene);
    scene.AddRoot(this);
    _transform->MarkWorldDirty();
    UpdateActiveInHierarchy();
}

// Flags of the whole batch are settled before any component wakes, so an Awake in the first root
// already sees the last one active. A root listed twice is refused the second time, having a scene
// by then.
void GameObject::AttachToScene(Scene& scene, const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> waking;
    for (GameObject* go : roots) {
        if (go->_scene || go->_transform->parent()) {
            Log::Error("AttachToScene: '{}' is not a detached root", go->name());
            continue;
        }
        go->SetSceneRecursive(&scene);
        scene.AddRoot(go);
        go->_transform->MarkWorldDirty();
        if (go->RefreshActiveFlags() > 0) waking.push_back(go);
    }
    Engine::Current().ActivateHierarchies(waking);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    c->SetName(name());
    _components.push_back(std::move(component));
    if (_activeInHierarchy) {
        // Awake may destroy the component, so it is tracked by a Ref, and the caller then gets
        // null.
        Ref<Component> ref(c);
        if (!c->_awoken) {
            // Set before the call, so that code reached from Awake does not wake the component
            // again.
            c->_awoken = true;
            GuardedCall(c, "Awake", [c] { c->Awake(); });
        }
        // Awake may also have disabled the component, deactivated the object or brought it into
        // the world already, hence the fresh checks.
        if (ref && c->_enabled && _activeInHierarchy && !c->_inWorld) Engine::Current().EnterWorld(c);
        return ref.get();
    }
    return c;
}

void GameObject::DestroyNow() {
    if (_destroyed) return;
    Engine& engine = Engine::Current();
    if (_activeInHierarchy) {
        _activeSelf = false;
        UpdateActiveInHierarchy();  // OnDisable in the hierarchy, routines stopped
        // An OnDisable hook may have destroyed this same object; the nested call has then done the
        // work.
        if (_destroyed) return;
    }
    // A list kept for the next destruction; an OnDestroy may destroy another hierarchy at once.
    static ScratchLists<GameObject*> scratch;  // main thread only
    auto lease = scratch.Take();
    std::vector<GameObject*>& hierarchy = *lease;
    VisitHierarchy(true, [&](const GameObject& go) {
        hierarchy.push_back(const_cast<GameObject*>(&go));
        return true;
    });
    // Flagged before any OnDestroy runs, so that a hook calling DestroyNow within this hierarchy
    // returns at once.
    for (GameObject* go : hierarchy) go->_destroyed = true;
    for (GameObject* go : hierarchy) {
        // Indexed, with the size read anew each time, because an OnDestroy that adds a component
        // may reallocate the list.
        for (size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            if (c->_destroyed) continue;
            engine.routines().StopAllOf(*c);
            engine.invokes().CancelAll(*c);
            // A component that never woke gets no OnDestroy.
            if (c->_awoken && c != go->_transform) GuardedCall(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    // Detach the root from its parent or scene.
    Transform* parent = _transform->parent();
    // Only the root is unlinked; the links inside the hierarchy stay as they are.
    if (parent) {
        auto& siblings = parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), _transform));
        _transform->_parent = nullptr;
    } else if (_scene) {
        _scene->RemoveRoot(this);
    }
    for (GameObject* go : hierarchy) {
        for (auto& c : go->_components) {
            c->_destroyed = true;
            c->MarkDead();
        }
        go->MarkDead();
    }
    engine.ReleaseHierarchy(hierarchy);
}

// Resets a destroyed copy to a detached, inactive object that can wake again. Its components must
// match the original's live ones in number and order, as they are paired by position. Component
// fields are not copied here, apart from the enabled flag and the transform's local pose.
void GameObject::ReviveAsCopyOf(const GameObject& original) {
    Revive();
    _destroyed = false;
    _activeSelf = original._activeSelf;
    _activeInHierarchy = false;
    _scene = nullptr;
    _copiedFrom.Reset();
    _copyOrigin.Reset();
    SetName(original.name());
    _tag.assign(original._tag);
    _layer = original._layer;
    Engine::Current().RegisterGameObject(this);
    size_t next = 0;
    for (const auto& from : original._components) {
        // Destroyed components of the original take no slot: with transform, a dead A and a live
        // B, B pairs with index 1.
        if (from.get() != original._transform && !IsAlive(from.get())) continue;
        Component* c = _components[next++].get();
        c->Revive();
        c->SetName(original.name());
        c->_enabled = from->_enabled;
        c->_awoken = c == _transform;
        c->_started = false;
        c->_inWorld = false;
        c->_destroyed = false;
        c->_frameIndex = -1;
    }
    const Transform& ot = *original._transform;
    _transform->SetLocalPosition(ot.localPosition());
    _transform->SetLocalRotation(ot.localRotation());
    _transform->SetLocalScale(ot.localScale());
}

// Scans the engine's list and returns the first active match, or null. Entries can be null, as
// released objects leave holes.
GameObject* GameObject::Find(std::string_view name) {
    for (const auto& go : Engine::Current().gameObjects())
        if (go && !go->_destroyed && go->_activeInHierarchy && go->name() == name) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& go : Engine::Current().gameObjects())
        if (go && !go->_destroyed && go->_activeInHierarchy && go->_tag == tag) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& go : Engine::Current().gameObjects())
        if (go && !go->_destroyed && go->_activeInHierarchy && go->_tag == tag) out.push_back(go.get());
    return out;
}

}  // namespace engine
