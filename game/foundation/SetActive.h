#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Screens wire many optional pieces; one left empty in a layout is skipped rather than dereferenced.

/// Activates or deactivates `object`; nothing when the reference is empty.
inline void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

/// Activates or deactivates the object that holds `component`; nothing when the reference is empty.
template <class T>
void SetActive(const engine::Ref<T>& component, bool active) {
    if (component) component->gameObject()->SetActive(active);
}
