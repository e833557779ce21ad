#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RectTransform;

/// Padding of a layout group, canvas units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    void Fields(FieldVisitor& f) {
        f("left", left);
        f("right", right);
        f("top", top);
        f("bottom", bottom);
    }
};

/// Overrides how a layout group sizes one child. Values below 0 are unset.
class LayoutElement : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }
    bool ignoreLayout = false;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    void Fields(FieldVisitor& f) override;
};

/// Arranges the active children of its object (those with a RectTransform and no ignoring
/// LayoutElement). It rearranges them when it is marked dirty (when enabled, when a child is activated or
/// deactivated, on `SetDirty`), at the end of the frame, or at once through
/// `LayoutRebuilder::ForceRebuildLayoutImmediate`. A disabled group leaves its children where they are.
class LayoutGroup : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// Places the children now (does nothing while disabled or inactive).
    virtual void Rebuild() = 0;
    /// Computes the preferred size of the content from the children (canvas units).
    virtual void CalculateLayoutInputHorizontal();
    virtual void CalculateLayoutInputVertical();
    float preferredWidth() const { return _preferred.x; }
    float preferredHeight() const { return _preferred.y; }
    /// Asks for a rebuild at the end of the frame.
    void SetDirty();

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;

protected:
    struct Child {
        RectTransform* rect;
        glm::vec2 size;  // preferred size, canvas units
    };
    /// The children that take part, with their preferred sizes.
    void CollectChildren();
    /// Places a child's rectangle with its top-left corner at `topLeft` (canvas units from the group's
    /// top-left corner, y downwards) and the given size.
    void PlaceChild(RectTransform* child, glm::vec2 topLeft, glm::vec2 size);
    /// Alignment fraction of the free space, 0..1, on each axis (x from the left, y from the top).
    glm::vec2 AlignmentFactor() const;

    std::vector<Child> _children;
    glm::vec2 _preferred{0.0f, 0.0f};
};

/// Shared by the horizontal and vertical groups: children one after the other along one axis.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void Fields(FieldVisitor& f) override;

protected:
    void Arrange(int axis);
    void Preferred(int axis);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void Rebuild() override { Arrange(0); }
    void CalculateLayoutInputHorizontal() override { Preferred(0); }
    void CalculateLayoutInputVertical() override { Preferred(0); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void Rebuild() override { Arrange(1); }
    void CalculateLayoutInputHorizontal() override { Preferred(1); }
    void CalculateLayoutInputVertical() override { Preferred(1); }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

/// Children in cells of one size, row by row from the top-left corner.
class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void Rebuild() override;
    void CalculateLayoutInputVertical() override;
    void Fields(FieldVisitor& f) override;

private:
    int Columns(int childCount) const;
};

class LayoutRebuilder {
public:
    /// Rebuilds at once every enabled layout group on `rect` and below it, top-down.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    /// Marks the groups on `rect` for the rebuild at the end of the frame.
    static void MarkLayoutForRebuild(RectTransform* rect);
};

}  // namespace engine
