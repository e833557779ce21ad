#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Canvas;
class RectTransform;

/// Base of everything drawn on a canvas. A graphic with `raycastTarget` on takes touches within its
/// rectangle (see EventSystem).
class Graphic : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    /// The nearest canvas above (or on) this object, or nullptr.
    Canvas* canvas() const;
    RectTransform* rectTransform() const;

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Graphic() override;

private:
    bool _registered = false;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

/// A sprite drawn in a rectangle; `Filled` images draw `fillAmount` of it.
class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    /// 0..1; NaN reads 0.
    float fillAmount() const;
    /// Clamped to 0..1 (NaN stores 0).
    void SetFillAmount(float value);

    void Fields(FieldVisitor& f) override;

private:
    float _fillAmount = 1.0f;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A line of text drawn with a bitmap font.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    void SetText(std::string value) { text = std::move(value); }

    void Fields(FieldVisitor& f) override;
};

/// The second kind of text: laid out as a mesh of glyphs from a signed-distance font, sized in points.
class MeshText : public Graphic {
public:
    std::string text;
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool enableAutoSizing = false;

    void SetText(std::string value) { text = std::move(value); }

    void Fields(FieldVisitor& f) override;
};

}  // namespace engine
