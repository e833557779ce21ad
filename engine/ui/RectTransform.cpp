/*
 * Resolves a rectangle's place on the screen by recursing through its RectTransform ancestors,
 * then expresses it in canvas units or pixels. Nothing is cached: each query calls Place again, so
 * changed fields show up at once and the cost grows with depth. Enabling or disabling a rectangle
 * marks its parent's layout group dirty.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {
const TypeRegistration<RectTransform, Component> kRectTransformType{"RectTransform"};
}

void RectTransform::SetOffsetMin(glm::vec2 value) {
    glm::vec2 offset = value - offsetMin();
    // The size shrinks by the amount the corner moves, and the position shifts to hold the other
    // corner still. With size 100, a centred pivot and position 0, moving the minimum from -50 to
    // -30 gives size 80 and position 10, leaving the maximum at 50.
    sizeDelta -= offset;
    anchoredPosition += offset * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    glm::vec2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    RectTransform* parent = parentRect();
    glm::vec2 parentSize = parent ? parent->rect().size() : Place().max - Place().min;
    // The anchors already contribute their share of the parent: for a size of 300 in a parent of
    // 400 with anchors at 0.25 and 0.75, sizeDelta becomes 300 - 200 = 100.
    sizeDelta[axis] = size - parentSize[axis] * (anchorMax[axis] - anchorMin[axis]);
}

RectTransform* RectTransform::Of(const GameObject* go) {
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::parentRect() const {
    // Ancestors without a RectTransform are skipped, not treated as the end of the chain.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

RectTransform::Placement RectTransform::Place() const {
    Canvas* canvas = GetComponent<Canvas>();
    RectTransform* parent = parentRect();
    // At the top the screen itself is the rectangle, so the anchors, offsets and local scale of
    // this object are not applied.
    if (!parent || (canvas && canvas->isRootCanvas())) {
        float factor = canvas ? canvas->scaleFactor() : 1.0f;
        return {glm::vec2(0.0f),
                glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
                glm::vec2(factor)};
    }
    Placement p = parent->Place();
    glm::vec2 span = p.max - p.min;
    // Anchors are fractions of the parent's pixel span, while offsets are in canvas units and need
    // the parent's scale to become pixels.
    glm::vec2 lo = p.min + anchorMin * span + offsetMin() * p.scale;
    glm::vec2 hi = p.min + anchorMax * span + offsetMax() * p.scale;
    glm::vec3 s3 = transform()->localScale();
    glm::vec2 s(s3.x, s3.y);
    glm::vec2 pivotPoint = lo + pivot * (hi - lo);
    // Scales both corners about the pivot: edges at 0 and 100 with a centred pivot and a scale of
    // 2 move to -50 and 150.
    lo = pivotPoint + (lo - pivotPoint) * s;
    hi = pivotPoint + (hi - pivotPoint) * s;
    // A negative local scale swaps the corners, so they are put back in order and the scale is
    // kept non-negative.
    return {glm::min(lo, hi), glm::max(lo, hi), p.scale * glm::abs(s)};
}

Rect RectTransform::rect() const {
    Placement p = Place();
    // Avoids dividing by zero when a local scale is 0.
    glm::vec2 scale = glm::max(p.scale, glm::vec2(1e-6f));
    glm::vec2 size = (p.max - p.min) / scale;
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::GetWorldRect() const {
    Placement p = Place();
    return Rect{p.min.x, p.min.y, p.max.x - p.min.x, p.max.y - p.min.y};
}

glm::vec2 RectTransform::pixelScale() const {
    return Place().scale;
}

void RectTransform::MarkParentLayoutDirty() {
    // Only the direct parent counts, because a layout group arranges just its immediate children.
    Transform* parent = transform()->parent();
    if (!parent) return;
    if (auto* group = parent->gameObject()->GetComponent<LayoutGroup>()) group->SetDirty();
}

void RectTransform::OnEnable() {
    MarkParentLayoutDirty();
}
void RectTransform::OnDisable() {
    MarkParentLayoutDirty();
}

void RectTransform::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
    f("pivot", pivot);
}

}  // namespace engine
