#pragma once

// Copies of templates and of live objects, as the host made them: the whole hierarchy of the original
// with its names (the root's followed by "(Clone)"), tags, layers, active switches, local poses and
// components. Of each component the registered fields are copied (`Fields`) and its enabled switch;
// everything else starts at the class's defaults, and no event listener is copied. References that
// point inside the copied hierarchy are pointed at the copies; references outside it are kept. The copy
// wakes (Awake, OnEnable) inside the call when it ends up active in a scene.
//
// A component whose class is not registered can't be made again: it is left out with an error.

#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {

/// A copy at the root of the active scene, with the original's world position and rotation and its
/// local scale. Null (with an error) when `original` is null or destroyed.
GameObject* Instantiate(GameObject* original);
/// A copy under `parent` (the active scene's root when null). By default it keeps the original's local
/// pose under its new parent; with `instantiateInWorldSpace` it keeps the original's world pose.
GameObject* Instantiate(GameObject* original, Transform* parent, bool instantiateInWorldSpace = false);
/// A copy at the world `position` and `rotation`, at the root of the active scene.
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation);
/// A copy under `parent` (root when null) at the world `position` and `rotation`, with the original's
/// local scale.
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent);

/// Makes copies of `original` ready in the copy pool (see CopyPool), never woken, until `count` copies of
/// its present shape are kept (from the end of the frame), so that the first copies made during play take
/// nothing from the heap. For templates whose copies come and go in numbers (sound sources, effects) and
/// live objects copied during play (a character's clones).
void PrepareCopies(GameObject* original, size_t count);

namespace detail {
/// The copy of `original`'s object and the component in it that corresponds to `original`.
Component* InstantiateComponent(Component* original, int variant, Transform* parent, bool worldSpace,
                                const glm::vec3* position, const glm::quat* rotation);
}  // namespace detail

/// Copies the object of a component (a template's root component, or a live one) and returns the
/// matching component of the copy. The same variants as for game objects.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T* original) {
    return static_cast<T*>(detail::InstantiateComponent(original, 0, nullptr, false, nullptr, nullptr));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T* original, Transform* parent,
                                                        bool instantiateInWorldSpace = false) {
    return static_cast<T*>(
        detail::InstantiateComponent(original, 1, parent, instantiateInWorldSpace, nullptr, nullptr));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(T* original, const glm::vec3& position,
                                                        const glm::quat& rotation,
                                                        Transform* parent = nullptr) {
    return static_cast<T*>(detail::InstantiateComponent(original, 2, parent, false, &position, &rotation));
}
template <class T>
T* Instantiate(const Ref<T>& original) {
    return Instantiate(original.get());
}
template <class T>
T* Instantiate(const Ref<T>& original, Transform* parent, bool instantiateInWorldSpace = false) {
    return Instantiate(original.get(), parent, instantiateInWorldSpace);
}
template <class T>
T* Instantiate(const Ref<T>& original, const glm::vec3& position, const glm::quat& rotation,
               Transform* parent = nullptr) {
    return Instantiate(original.get(), position, rotation, parent);
}

}  // namespace engine
