/*
 * Maps a tween's progress to an eased fraction by picking the matching tweeny curve and running it
 * from 0 to 1. Progress outside that range is pinned to the ends before the switch, so the curves
 * see only values strictly between them. The function keeps no state, so calls may come in any
 * order.
 */
#include "engine/math/Ease.h"

#include <tweeny/easing.h>

namespace engine {

float EaseEvaluate(Ease ease, float t) {
    // The exponential and elastic curves do not meet their ends exactly; a tween must start and end
    // on its values.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    // Running over the unit range yields a fraction that the caller can scale to its own values.
    // At t = 0.5, InQuad gives 0.25 and OutQuad 0.75.
    constexpr float a = 0.0f, b = 1.0f;
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, a, b);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, a, b);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, a, b);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, a, b);
        case Ease::InQuad:
            return E::quadraticIn.run(t, a, b);
        // Unset shares the OutQuad curve, so a tween with no chosen ease slows down towards its
        // end.
        case Ease::Unset:
        case Ease::OutQuad:
            return E::quadraticOut.run(t, a, b);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, a, b);
        case Ease::InCubic:
            return E::cubicIn.run(t, a, b);
        case Ease::OutCubic:
            return E::cubicOut.run(t, a, b);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, a, b);
        case Ease::InQuart:
            return E::quarticIn.run(t, a, b);
        case Ease::OutQuart:
            return E::quarticOut.run(t, a, b);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, a, b);
        case Ease::InQuint:
            return E::quinticIn.run(t, a, b);
        case Ease::OutQuint:
            return E::quinticOut.run(t, a, b);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, a, b);
        case Ease::InExpo:
            return E::exponentialIn.run(t, a, b);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, a, b);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, a, b);
        case Ease::InCirc:
            return E::circularIn.run(t, a, b);
        case Ease::OutCirc:
            return E::circularOut.run(t, a, b);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, a, b);
        case Ease::InElastic:
            return E::elasticIn.run(t, a, b);
        case Ease::OutElastic:
            return E::elasticOut.run(t, a, b);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, a, b);
        // The back curves, like the elastic ones, leave the 0..1 range on the way, so callers must
        // not assume a bounded result.
        case Ease::InBack:
            return E::backIn.run(t, a, b);
        case Ease::OutBack:
            return E::backOut.run(t, a, b);
        case Ease::InOutBack:
            return E::backInOut.run(t, a, b);
        // The bounce curves stay within the range but are not monotonic: OutBounce first touches 1
        // at about t = 0.36, then falls back.
        case Ease::InBounce:
            return E::bounceIn.run(t, a, b);
        case Ease::OutBounce:
            return E::bounceOut.run(t, a, b);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, a, b);
    }
    // Reached only by a value that matches no case; it gets the same curve as Unset.
    return E::quadraticOut.run(t, a, b);
}

}  // namespace engine
