#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

/// An object of the world: a name, a tag, a layer, an active switch, components and one Transform.
/// Owned by the engine; reach it through a `Ref` beyond a call.
class GameObject final : public Object {
public:
    /// Components go in the reverse order of their adding: the Transform, first of all, goes last, so
    /// that every other component can still reach it.
    ~GameObject() override;
    /// A new, active object at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");
    /// A new object outside every scene: a template. It never wakes and gets no frame hooks until it is
    /// attached to a scene (see `AttachToScene`).
    static GameObject* CreateDetached(std::string name = "GameObject");

    Transform* transform() const { return _transform; }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string_view tag) { _tag.assign(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    /// Layer 0..31.
    int layer() const { return _layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    /// Active itself, all its ancestors active, and in a scene.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    /// Activating wakes (Awake then OnEnable) the components that become active, in hierarchy order and
    /// within the batch in class execution order; deactivating disables them and stops their routines.
    void SetActive(bool value);

    Scene* scene() const { return _scene; }
    /// Moves a detached hierarchy (this object is its root) into `scene`, under `parent` when given, and
    /// wakes it. Used by loading and Instantiate.
    void AttachToScene(Scene& scene, Transform* parent = nullptr, bool worldPositionStays = false);
    /// Moves several detached roots into `scene`, in this order, and wakes them as one batch (class
    /// execution order across all of them), as loading a scene does.
    static void AttachToScene(Scene& scene, const std::vector<GameObject*>& roots);

    /// The original this root was copied from by Instantiate, while it lives; null for other objects.
    GameObject* copiedFrom() const { return _copiedFrom.get(); }
    /// The first original of the line of copies this root belongs to (the template its original was
    /// itself copied from, and so on), while it lives; null for objects that are no copy.
    GameObject* copyOrigin() const { return _copyOrigin.get(); }
    /// Used by Instantiate: marks this root as a copy of `original`, so that once destroyed it can be
    /// kept to be made again as a later copy from the same origin (see CopyPool).
    void SetCopiedFrom(GameObject* original) {
        _copiedFrom = original;
        _copyOrigin = original->_copyOrigin ? original->_copyOrigin.get() : original;
    }
    /// Used by Instantiate on a kept copy (see CopyPool), object by object: brings this one back as a
    /// new object outside every scene, with `original`'s name, tag, layer, active switch and local pose,
    /// and its components, new too, with the enabled switches of `original`'s (paired in order).
    void ReviveAsCopyOf(const GameObject& original);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->_contactHooks = ContactHooksOf<T>();
        return static_cast<T*>(AddComponentInstance(std::move(component)));
    }
    /// Adds a component made elsewhere (by a factory); it wakes at once when the object is active.
    Component* AddComponentInstance(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = Cast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = Cast<T>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    /// This object first, then its descendants in pre-order; inactive objects only on request.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            go.GetComponents(out);
            return true;
        });
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (Transform* t = _transform; t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!includeInactive && !go->activeInHierarchy() && go != this) continue;
            if (auto* found = go->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    /// Pre-order walk of this hierarchy; `visit` returns false to stop. Inactive objects (and their
    /// subtrees) are skipped unless `includeInactive`.
    template <class F>
    bool VisitHierarchy(bool includeInactive, F&& visit) const {
        if (!includeInactive && !IsSearchable()) return true;
        if (!visit(*this)) return false;
        for (Transform* child : _transform->children())
            if (!child->gameObject()->VisitHierarchy(includeInactive, visit)) return false;
        return true;
    }

    /// The first active object of that name in the loaded scenes, or nullptr.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

protected:
    void DestroyNow() override;

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class SceneManager;
    friend class CopyPool;

    explicit GameObject(std::string name);

    template <class T>
    static T* Cast(Component* c) {
        if (c->_destroyed) return nullptr;
        if constexpr (std::is_same_v<T, Component>) {
            return c;
        } else if constexpr (std::is_final_v<T>) {
            // No class derives from it: comparing the type is enough, and far cheaper than a failing cast.
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    // Searches without includeInactive see active objects; a template counts as active for them.
    bool IsSearchable() const { return _scene ? _activeInHierarchy : _activeSelf; }
    void UpdateActiveInHierarchy();
    // Recomputes activeInHierarchy down the hierarchy without running hooks: +1 when it became active,
    // -1 when it became inactive, 0 when unchanged.
    int RefreshActiveFlags();
    void SetSceneRecursive(Scene* scene);

    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    Scene* _scene = nullptr;
    int _engineIndex = -1;
    bool _destroyed = false;
    Ref<GameObject> _copiedFrom;
    Ref<GameObject> _copyOrigin;
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
