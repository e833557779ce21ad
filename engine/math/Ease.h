#pragma once

namespace engine {

/// The standard eases. Stored in data by integer, so the order is fixed; `Unset` means the default
/// ease of the tween manager (OutQuad).
enum class Ease {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease of tweens that set none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased position for a linear position `t` in [0, 1]: exactly 0 at t <= 0 and 1 at t >= 1; values in
/// between may leave [0, 1] for the back and elastic eases.
float EaseEvaluate(Ease ease, float t);

}  // namespace engine
