#pragma once

#include "engine/ui/RectTransform.h"

/// Edge offsets of a rectangle, as margins from its anchors.
class KvRectTransformExtensions {
public:
    /// The lower-left offset's x becomes `left`.
    static void SetLeft(engine::RectTransform* rt, float left) {
        rt->SetOffsetMin({left, rt->offsetMin().y});
    }
    /// The upper-right offset's x becomes −`right`.
    static void SetRight(engine::RectTransform* rt, float right) {
        rt->SetOffsetMax({-right, rt->offsetMax().y});
    }
    /// The upper-right offset's y becomes −`top`.
    static void SetTop(engine::RectTransform* rt, float top) { rt->SetOffsetMax({rt->offsetMax().x, -top}); }
    /// The lower-left offset's y becomes `bottom`.
    static void SetBottom(engine::RectTransform* rt, float bottom) {
        rt->SetOffsetMin({rt->offsetMin().x, bottom});
    }
};
