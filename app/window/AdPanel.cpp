/*
 * Stands in for a full-screen rewarded advert: a plain panel with a countdown and a close button.
 * The SDK's shown and hidden notices switch it on and off, and the panel never hides itself. A
 * click on the button only asks the SDK to finish the advert.
 */
#include "app/window/AdPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/window/UiRenderer.h"
#include "engine/core/Application.h"
#include "engine/sdk/AdMediation.h"

using namespace engine;

void AdPanel::AdShown(const AdInfo&, float) {
    _visible = true;
    // Cleared so that the new advert's close button works again.
    _closing = false;
}

void AdPanel::AdHidden(const AdInfo&) {
    _visible = false;
    _closing = false;
}

Rect AdPanel::CloseButton(int width, int height) {
    // An eighth or so of the shorter side, but at least 32 pixels: 1080 by 1920 gives 129.6, with
    // a margin of 51.84.
    const float side = std::max(32.0f, static_cast<float>(std::min(width, height)) * 0.12f);
    const float margin = side * 0.4f;
    return {static_cast<float>(width) - side - margin, static_cast<float>(height) - side - margin, side, side};
}

// Returns true for any click while the panel is up, also outside the button.
bool AdPanel::Click(glm::vec2 screenPoint) {
    if (!_visible) return false;
    if (!_closing && CloseButton(Screen::width(), Screen::height()).Contains(screenPoint)) {
        AdMediationSdk& sdk = AdMediationSdk::Get();
        // Set before the call so that a second click can't finish the same advert twice.
        _closing = true;
        // The argument is true only once the countdown has run out, so closing early passes false.
        sdk.FinishAd(sdk.secondsLeft() <= 0.0f);
    }
    return true;
}

void AdPanel::Draw(UiRenderer& ui, int width, int height) const {
    if (!_visible) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float left = AdMediationSdk::Get().secondsLeft();
    ui.Begin(width, height);
    ui.FillRect({0.0f, 0.0f, w, h}, {0.08f, 0.08f, 0.1f, 1.0f});
    const float text = h * 0.04f;
    char line[48];
    // Rounded up, so 0.3 s left still reads 1 and never 0.
    if (left > 0.0f) std::snprintf(line, sizeof line, "Reward in %d s", static_cast<int>(std::ceil(left)));
    else std::snprintf(line, sizeof line, "Reward earned");
    ui.DrawText("Advert", {0.0f, h * 0.55f, w, text * 1.5f}, text * 1.5f, TextAnchor::MiddleCenter, Colors::white);
    ui.DrawText(line, {0.0f, h * 0.45f, w, text}, text, TextAnchor::MiddleCenter, {0.9f, 0.9f, 0.9f, 1.0f});
    const Rect close = CloseButton(width, height);
    ui.FillRect(close, {0.85f, 0.85f, 0.85f, 1.0f});
    ui.DrawText("X", close, close.height * 0.7f, TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.1f, 1.0f});
    ui.End();
}
