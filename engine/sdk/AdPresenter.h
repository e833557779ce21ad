#pragma once

#include "engine/sdk/AdMediation.h"

namespace engine {

/// Shows the rewarded advert on screen in place of the real SDK's own view (the desktop window's
/// full-screen panel). While one is installed, an advert does not end by itself: the presenter ends it
/// with `AdMediationSdk::FinishAd`, rewarded only when the user watched it to the end.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    /// The advert is on screen for `seconds` before it may be closed with its reward.
    virtual void AdShown(const AdInfo& ad, float seconds) = 0;
    /// The advert left the screen (closed, rewarded or not).
    virtual void AdHidden(const AdInfo& /*ad*/) {}
};

}  // namespace engine
