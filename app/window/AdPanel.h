#pragma once

#include <glm/glm.hpp>

#include "engine/sdk/AdPresenter.h"
#include "engine/ui/RectTransform.h"

class UiRenderer;

/// The rewarded advert on the desktop: a full-screen panel over the game with a countdown and a close
/// button. Closing it once the countdown is over earns the reward; closing it earlier does not.
class AdPanel : public engine::AdPresenter {
public:
    void AdShown(const engine::AdInfo& ad, float seconds) override;
    void AdHidden(const engine::AdInfo& ad) override;

    /// True while the advert covers the screen (it takes every click then).
    bool visible() const { return _visible; }
    /// A click at a screen point (pixels, origin bottom-left) while visible: the close button ends the
    /// advert. True when the click was the panel's.
    bool Click(glm::vec2 screenPoint);
    /// The close button's rectangle on a screen of that size.
    static engine::Rect CloseButton(int width, int height);

    void Draw(UiRenderer& ui, int width, int height) const;

private:
    bool _visible = false;
    bool _closing = false;
};
