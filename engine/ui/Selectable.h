#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Base of the controls a touch can press. A control reacts only while it is active and enabled and
/// interactable (its own switch and every CanvasGroup above it).
class Selectable : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    bool interactable = true;
    /// The graphic tinted by the control's state (not required for anything headless).
    Ref<Graphic> targetGraphic;

    /// `interactable` and allowed by the canvas groups above.
    bool IsInteractable() const;
    /// Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    /// What a completed press (a touch that began and ended over it) does.
    virtual void Press() = 0;

    void Fields(FieldVisitor& f) override;
};

/// A push button. Its click reaches the listeners only while the button is active and interactable.
class Button : public Selectable {
public:
    /// Listeners run in the order added; removing one (also itself) during a click is safe.
    Event<> onClick;

    /// A click from code (tests): the same as a press by touch.
    void Click();
    void Press() override { Click(); }
};

/// A switch; a click flips `isOn`.
class Toggle : public Selectable {
public:
    /// Fired with the new value whenever `isOn` changes through `SetIsOn` or a click.
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { _isOn = value; }
    /// Flips the toggle when it is active and interactable.
    void Click();
    void Press() override { Click(); }

    void Fields(FieldVisitor& f) override;

private:
    bool _isOn = true;
};

}  // namespace engine
