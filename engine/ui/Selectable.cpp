/*
 * Decides whether a click on a control counts and what it then does to a button or a toggle. Both
 * Click methods pass the same two gates, IsActive and IsInteractable, before an event fires or the
 * state flips; SetIsOn itself has no gate.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
const TypeRegistration<Selectable, Component> kSelectableType{"Selectable"};
const TypeRegistration<Button, Selectable> kButtonType{"Button"};
const TypeRegistration<Toggle, Selectable> kToggleType{"Toggle"};
}  // namespace

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // The climb starts at the control's own object, so a CanvasGroup beside it counts too.
    // ignoreParentGroups ends it only after the remaining components were checked, so a second
    // group on the same object can still refuse.
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject()->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

void Selectable::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("interactable", interactable);
    f("targetGraphic", targetGraphic);
}

void Button::Click() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Toggle::SetIsOn(bool value) {
    if (_isOn == value) return;
    // Stored before the event, so a listener that sets the same value again returns above instead
    // of recursing.
    _isOn = value;
    onValueChanged.Invoke(value);
}

void Toggle::Click() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::Fields(FieldVisitor& f) {
    Selectable::Fields(f);
    f("isOn", _isOn);
}

}  // namespace engine
