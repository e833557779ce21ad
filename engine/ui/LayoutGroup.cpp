/*
 * Arranges the children of a group in a row, a column or a grid by writing their anchors, position
 * and size. A rebuild collects the participating children with their preferred sizes, measures the
 * space inside the padding, and passes each child's top-left corner to PlaceChild. The
 * preferred-size calculations use the same collection step but move nothing. Rebuilds come either
 * from UIModule's dirty queue, through SetDirty, or directly from LayoutRebuilder.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
const TypeRegistration<LayoutElement, Component> kLayoutElementType{"LayoutElement"};
const TypeRegistration<LayoutGroup, Component> kLayoutGroupType{"LayoutGroup"};
const TypeRegistration<HorizontalOrVerticalLayoutGroup, LayoutGroup> kHVType{
    "HorizontalOrVerticalLayoutGroup"};
const TypeRegistration<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> kHorizontalType{
    "HorizontalLayoutGroup"};
const TypeRegistration<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> kVerticalType{
    "VerticalLayoutGroup"};
const TypeRegistration<GridLayoutGroup, LayoutGroup> kGridType{"GridLayoutGroup"};
}  // namespace

void LayoutElement::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("ignoreLayout", ignoreLayout);
    f("preferredWidth", preferredWidth);
    f("preferredHeight", preferredHeight);
}

// ---- LayoutGroup ------------------------------------------------------------------------------

void LayoutGroup::CalculateLayoutInputHorizontal() {}
void LayoutGroup::CalculateLayoutInputVertical() {}

void LayoutGroup::SetDirty() {
    // Without a current engine there is no queue, and the request is dropped.
    if (Engine* engine = Engine::CurrentOrNull()) engine->Module<UIModule>().MarkDirty(this);
}

void LayoutGroup::OnEnable() {
    SetDirty();
}

void LayoutGroup::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("padding", padding);
    f("childAlignment", childAlignment);
}

// Refills _children in transform order. Each size starts as the child's current rect, and an
// enabled LayoutElement replaces only the axes set to 0 or more: a 100 by 50 child with
// preferredWidth 80 and preferredHeight -1 counts as 80 by 50.
void LayoutGroup::CollectChildren() {
    _children.clear();
    for (Transform* t : transform()->children()) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) continue;
        RectTransform* rt = RectTransform::Of(go);
        if (!rt) continue;
        glm::vec2 size = rt->rect().size();
        if (auto* element = go->GetComponent<LayoutElement>(); element && element->enabled()) {
            if (element->ignoreLayout) continue;
            if (element->preferredWidth >= 0.0f) size.x = element->preferredWidth;
            if (element->preferredHeight >= 0.0f) size.y = element->preferredHeight;
        }
        _children.push_back({rt, size});
    }
}

void LayoutGroup::PlaceChild(RectTransform* child, glm::vec2 topLeft, glm::vec2 size) {
    // Both anchors go to the parent's top-left corner, so their span is zero and sizeDelta is the
    // size itself.
    child->anchorMin = glm::vec2(0.0f, 1.0f);
    child->anchorMax = glm::vec2(0.0f, 1.0f);
    child->sizeDelta = size;
    // The position refers to the pivot and y points up, hence the negation. With topLeft (10, 20),
    // size (100, 50) and a centred pivot the result is (60, -45).
    child->anchoredPosition =
        glm::vec2(topLeft.x + size.x * child->pivot.x, -(topLeft.y + size.y * (1.0f - child->pivot.y)));
}

glm::vec2 LayoutGroup::AlignmentFactor() const {
    // Relies on TextAnchor listing its values row by row, three to a row. MiddleRight is 5, so
    // column 2 and row 1 give (1, 0.5).
    int a = static_cast<int>(childAlignment);
    return {static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f};
}

// ---- Horizontal and vertical ------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& f) {
    LayoutGroup::Fields(f);
    f("spacing", spacing);
    f("childControlWidth", childControlWidth);
    f("childControlHeight", childControlHeight);
    f("childForceExpandWidth", childForceExpandWidth);
    f("childForceExpandHeight", childForceExpandHeight);
}

// Index 0 is x and 1 is y, so one routine serves both directions: `along` is the axis the children
// follow and `across` is the other one.
void HorizontalOrVerticalLayoutGroup::Arrange(int along) {
    if (!isActiveAndEnabled()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    if (!self) return;
    CollectChildren();
    if (_children.empty()) return;
    const int across = 1 - along;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const glm::vec2 lead(static_cast<float>(padding.left), static_cast<float>(padding.top));
    const glm::vec2 inner = self->rect().size() - glm::vec2(static_cast<float>(padding.left + padding.right),
                                                            static_cast<float>(padding.top + padding.bottom));
    const glm::vec2 align = AlignmentFactor();
    const float n = static_cast<float>(_children.size());

    // Example: two children 100 wide with spacing 10 in an inner width of 250 give a total of 210.
    // Force expansion then adds 20 to each slot, making the slots 120 wide and using the full 250.
    float total = spacing * (n - 1.0f);
    for (const Child& c : _children) total += c.size[along];
    // Force-expanded children share the free space: controlled ones grow, the others get wider slots.
    float extra = expand[along] ? std::max(0.0f, inner[along] - total) / n : 0.0f;
    float used = total + extra * n;
    // Only space left over is shared out by alignment. When the children need more than there is,
    // the cursor starts at 0 and the excess runs past the far edge.
    float cursor = std::max(0.0f, inner[along] - used) * align[along];
    for (const Child& c : _children) {
        glm::vec2 size = c.size;
        float slot = size[along] + extra;
        if (control[along]) size[along] = slot;
        // Stretching across needs both control and expand; otherwise the child keeps its size and
        // is aligned. This axis is not clamped, so a centred child larger than the inner space
        // sticks out equally on both sides.
        if (control[across] && expand[across]) size[across] = inner[across];
        glm::vec2 topLeft(0.0f);
        // An uncontrolled child keeps its size and is aligned within its slot: 100 wide in a slot
        // of 120, centred, it starts 10 further in.
        topLeft[along] = lead[along] + cursor + (slot - size[along]) * align[along];
        topLeft[across] = lead[across] + (inner[across] - size[across]) * align[across];
        PlaceChild(c.rect, topLeft, size);
        cursor += slot + spacing;
    }
}

// Sums sizes along the axis and takes the largest across it, filling both components in one pass.
// Children of 100 by 30 and 50 by 40 in a row with spacing 10 need 160 by 40 before padding.
void HorizontalOrVerticalLayoutGroup::Preferred(int along) {
    CollectChildren();
    const int across = 1 - along;
    glm::vec2 pad(static_cast<float>(padding.left + padding.right),
                  static_cast<float>(padding.top + padding.bottom));
    glm::vec2 size(0.0f);
    for (const Child& c : _children) {
        size[along] += c.size[along];
        size[across] = std::max(size[across], c.size[across]);
    }
    // The check matters because size() is unsigned, and subtracting 1 from zero would wrap to a
    // huge count.
    if (!_children.empty()) size[along] += spacing * static_cast<float>(_children.size() - 1);
    _preferred = size + pad;
}

// ---- Grid -------------------------------------------------------------------------------------

void GridLayoutGroup::Fields(FieldVisitor& f) {
    LayoutGroup::Fields(f);
    f("cellSize", cellSize);
    f("spacing", spacing);
    f("constraint", constraint);
    f("constraintCount", constraintCount);
}

int GridLayoutGroup::Columns(int childCount) const {
    int count = std::max(1, constraintCount);
    if (constraint == GridConstraint::FixedColumnCount) return count;
    // Rounds up so that the children fit in the given number of rows: 7 children in 3 rows need 3
    // columns.
    if (constraint == GridConstraint::FixedRowCount) return std::max(1, (childCount + count - 1) / count);
    RectTransform* self = RectTransform::Of(gameObject());
    float width = self ? self->rect().width - static_cast<float>(padding.left + padding.right) : 0.0f;
    // A row has one gap fewer than it has cells, so one spacing is added to the width before
    // dividing. With cells of 100 and spacing 10, a width of 320 gives 330 / 110 = 3 columns. The
    // small addition keeps rounding error from losing a column that fits exactly.
    return std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
}

void GridLayoutGroup::Rebuild() {
    if (!isActiveAndEnabled()) return;
    RectTransform* self = RectTransform::Of(gameObject());
    if (!self) return;
    CollectChildren();
    if (_children.empty()) return;
    int n = static_cast<int>(_children.size());
    // Capped at the number of children so that the content width, and with it the alignment,
    // covers only occupied columns.
    int columns = std::min(Columns(n), n);
    int rows = (n + columns - 1) / columns;
    glm::vec2 content(static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x,
                      static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    glm::vec2 inner = self->rect().size() - glm::vec2(static_cast<float>(padding.left + padding.right),
                                                      static_cast<float>(padding.top + padding.bottom));
    // Content larger than the inner area starts at the padding, since negative free space counts
    // as zero.
    glm::vec2 start = glm::vec2(static_cast<float>(padding.left), static_cast<float>(padding.top)) +
                      glm::max(glm::vec2(0.0f), inner - content) * AlignmentFactor();
    for (int i = 0; i < n; ++i) {
        // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1.
        glm::vec2 cell(static_cast<float>(i % columns), static_cast<float>(i / columns));
        PlaceChild(_children[static_cast<size_t>(i)].rect, start + cell * (cellSize + spacing), cellSize);
    }
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    CollectChildren();
    int n = static_cast<int>(_children.size());
    // Columns is not capped here, but the row count still matches Rebuild, because a column count
    // of n or more gives one row either way.
    int rows = n == 0 ? 0 : (n + Columns(n) - 1) / Columns(n);
    _preferred.y = static_cast<float>(padding.top + padding.bottom) + static_cast<float>(rows) * cellSize.y +
                   static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

// ---- LayoutRebuilder --------------------------------------------------------------------------

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    // Parents have to come first: a nested group measures its own rect, which its parent's rebuild
    // may have just resized. Groups waiting in the dirty queue stay there and are rebuilt again
    // later.
    rect->gameObject()->VisitHierarchy(false, [](const GameObject& go) {
        for (const auto& c : go.components())
            if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && group->isActiveAndEnabled())
                group->Rebuild();
        return true;
    });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect) return;
    // Looks only on the object itself; a group on its parent is not marked.
    if (auto* group = rect->GetComponent<LayoutGroup>()) group->SetDirty();
}

}  // namespace engine
