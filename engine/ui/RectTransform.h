#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class GameObject;

/// An axis-aligned rectangle: position of the lower-left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// The rectangle of a user-interface object inside its parent's rectangle. It sits beside the object's
/// Transform (which keeps its own position): the anchors place the corners of the rectangle at
/// fractions of the parent rectangle, the offsets move them in canvas units, the pivot is the point the
/// position and the Transform's local scale refer to. A root canvas covers the screen.
///
/// Editor fields: anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot; the offsets are derived.
class RectTransform : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    /// Position of the pivot relative to the anchors' reference point, canvas units.
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    /// Size minus the anchors' span, canvas units.
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    /// Lower-left corner relative to the lower-left anchor.
    glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    /// Upper-right corner relative to the upper-right anchor.
    glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    /// Moves the lower-left corner, keeping the upper-right one.
    void SetOffsetMin(glm::vec2 value);
    /// Moves the upper-right corner, keeping the lower-left one.
    void SetOffsetMax(glm::vec2 value);
    /// Sets the size along one axis (0 x, 1 y) to `size` canvas units, from the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// The rectangle in its own canvas units, relative to the pivot.
    Rect rect() const;
    /// The rectangle on the screen in pixels (origin bottom-left), with the canvas scale and the local
    /// scales of this object and its ancestors applied.
    Rect GetWorldRect() const;
    /// Screen pixels per canvas unit of this object (canvas scale times the local scales).
    glm::vec2 pixelScale() const;

    /// The nearest RectTransform above this one, or nullptr under a root.
    RectTransform* parentRect() const;
    /// The RectTransform of an object, or nullptr.
    static RectTransform* Of(const GameObject* go);

    void Fields(FieldVisitor& f) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Placement {
        glm::vec2 min;
        glm::vec2 max;
        glm::vec2 scale;
    };
    Placement Place() const;
    void MarkParentLayoutDirty();
};

}  // namespace engine
