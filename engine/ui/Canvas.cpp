/*
 * Finds the root of nested canvases and works out how many screen pixels one canvas unit covers. A
 * Canvas takes its factor from a CanvasScaler on the same object, which either returns a fixed
 * value or derives one from the current screen size at each call. The Fields methods hand the
 * settings of the three components to a visitor by name.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"

namespace engine {

namespace {
const TypeRegistration<Canvas, Component> kCanvasType{"Canvas"};
const TypeRegistration<CanvasScaler, Component> kCanvasScalerType{"CanvasScaler"};
const TypeRegistration<CanvasGroup, Component> kCanvasGroupType{"CanvasGroup"};
}  // namespace

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // Walks all the way up, so the last canvas found is the highest one.
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    // Looks at this object only: a nested canvas without its own scaler reports 1 even under a
    // scaled root.
    auto* scaler = GetComponent<CanvasScaler>();
    return scaler ? scaler->ScaleFactor() : 1.0f;
}

void Canvas::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("sortingOrder", sortingOrder);
}

float CanvasScaler::ScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A zero or negative size would break the division or the logarithm, so the scale falls back
    // to 1.
    if (w <= 0.0f || h <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    float logWidth = std::log2(w / referenceResolution.x);
    float logHeight = std::log2(h / referenceResolution.y);
    float match = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms makes opposite ratios cancel: twice the width and half the height at
    // match 0.5 give 2^0 = 1, where a plain average would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("uiScaleMode", uiScaleMode);
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
    f("scaleFactor", scaleFactor);
}

void CanvasGroup::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
    f("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine
