#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class CanvasScaler;

/// The root of a user-interface tree, drawn over the screen. A root canvas covers the whole screen;
/// canvases with a higher `sortingOrder` are on top (hit testing sees them first).
class Canvas : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    int sortingOrder = 0;

    /// True when no canvas is above this one.
    bool isRootCanvas() const;
    /// The top-most canvas of this hierarchy (this one when it is the root).
    Canvas* rootCanvas() const;
    /// Screen pixels per canvas unit: the scaler's factor on this object, else 1.
    float scaleFactor() const;

    void Fields(FieldVisitor& f) override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

/// Scales a canvas to the screen. With `ScaleWithScreenSize` the factor blends, in logarithmic space,
/// the width ratio (match 0) and the height ratio (match 1) of the screen to the reference resolution.
class CanvasScaler : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// Pixels, the layout's design resolution.
    glm::vec2 referenceResolution{1248.0f, 2688.0f};
    /// 0 matches the width, 1 the height; clamped to 0..1 when read.
    float matchWidthOrHeight = 0.0f;
    /// The factor in ConstantPixelSize mode.
    float scaleFactor = 1.0f;

    void SetMatchWidthOrHeight(float value) { matchWidthOrHeight = value; }
    /// Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;

    void Fields(FieldVisitor& f) override;
};

/// Settings for a whole subtree: its selectables are interactable only while every group above them
/// (up to one with `ignoreParentGroups`) is; with `blocksRaycasts` off touches pass through it.
class CanvasGroup : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Fields(FieldVisitor& f) override;
};

}  // namespace engine
