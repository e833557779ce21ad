/*
 * Registers the graphic types, keeps enabled graphics listed in the UIModule for hit testing, and
 * hands their fields to a FieldVisitor. OnEnable and OnDisable keep the list and _registered in
 * step, and each derived Fields visits its base's fields first.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
const TypeRegistration<Graphic, Component> kGraphicType{"Graphic"};
const TypeRegistration<Image, Graphic> kImageType{"Image"};
const TypeRegistration<Text, Graphic> kTextType{"Text"};
const TypeRegistration<MeshText, Graphic> kMeshTextType{"MeshText"};

float Clamp01OrZero(float v) {
    // NaN is tested first because its comparisons are all false, so std::clamp would not bring it
    // into range.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>(true);
}
RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::OnEnable() {
    Engine::Current().Module<UIModule>().Register(this);
    _registered = true;
}

void Graphic::OnDisable() {
    // Makes a repeated call do nothing, as when the destructor follows an ordinary disable.
    if (!_registered) return;
    if (Engine* engine = Engine::CurrentOrNull())
        if (auto* ui = engine->FindModule<UIModule>()) ui->Unregister(this);
    _registered = false;
}

Graphic::~Graphic() {
    // The module holds raw pointers, so a graphic destroyed while still registered has to leave
    // the list here.
    OnDisable();
}

void Graphic::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("color", color);
    f("raycastTarget", raycastTarget);
}

float Image::fillAmount() const {
    // Clamped on reading too, because Fields exposes _fillAmount directly and a visitor that
    // writes it bypasses SetFillAmount.
    return Clamp01OrZero(_fillAmount);
}
void Image::SetFillAmount(float value) {
    _fillAmount = Clamp01OrZero(value);
}

void Image::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("sprite", sprite);
    f("type", type);
    f("fillMethod", fillMethod);
    f("fillAmount", _fillAmount);
    f("fillOrigin", fillOrigin);
    f("fillClockwise", fillClockwise);
    f("preserveAspect", preserveAspect);
}

void Text::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("text", text);
    f("fontSize", fontSize);
    f("alignment", alignment);
}

void MeshText::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("text", text);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("enableAutoSizing", enableAutoSizing);
}

}  // namespace engine
