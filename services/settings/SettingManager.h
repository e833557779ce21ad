#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "services/BaseManager.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine
class LangSelector;

/// The settings screen, a panel of the services hub: toggles for sound effects, music and vibration
/// tinted by the saved settings, the data-privacy button, the language list (when two or more languages
/// ship) and the version line, whose double tap opens the mediation debugger.
class SettingManager : public BaseManager {
public:
    static const engine::Color COLOR_ON;
    static const engine::Color COLOR_OFF;
    /// Two taps on the version line closer than this (seconds of game time) open the debugger.
    static constexpr float DOUBLE_TAP_TIME = 0.3f;
    /// The canvas match on a screen wider than tall; a tall or square one matches the width (0).
    static constexpr float WIDE_MATCH = 0.69f;

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Button> bClose;
    engine::Ref<engine::Button> bCloseBlackBG;
    engine::Ref<engine::Button> bDataPrivacy;
    engine::Ref<engine::Button> bSoundEffect;
    engine::Ref<engine::Button> bSoundMusic;
    engine::Ref<engine::Button> bVibration;
    engine::Ref<engine::GameObject> panelBts;
    engine::Ref<engine::Button> bLang;
    engine::Ref<engine::Transform> langsContent;
    /// The first entry is the flag button that the language list copies.
    std::vector<engine::Ref<LangSelector>> langSelectors;
    engine::Ref<engine::Text> tVersion;
    engine::Ref<engine::Button> bVersion;

    int ExecutionOrder() const override { return -10; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// Opens the panel with the language list closed.
    void Show();
    /// Sets the match of the canvas scaler on this object for the screen's shape.
    void UpdateCanvasScaler();

protected:
    void Start() override;

private:
    void UpdateIHM();
    void InitLangs();
    void OnVersionClick();
    void Close();

    float _versionLastClick = 0.0f;
};
