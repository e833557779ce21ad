/*
 * Checks the settings screen against the services it controls: language, music, vibration, the
 * version line and the canvas scaling. Most tests start the hub, click the screen's buttons and
 * then look both at the button (tint, sprite, active state) and at the service behind it. Whatever
 * the screen reads while it starts, such as configuration, saved values and resolution, has to be
 * set before the first frame; tests with several cases therefore restart the engine for each one.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/i18n/I18nManager.h"
#include "services/i18n/I18nResourcesManager.h"
#include "services/i18n/LangSelector.h"
#include "services/settings/SettingManager.h"
#include "services/sound/SoundManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// The settings screen of the shipped services template, which ships the EN, FR and DE tables.
class SettingManagerTest : public kvtest::ServicesTest {
protected:
    /// The hub started and its first frame run.
    void Start() {
        StartHub();
        Frame();
    }
    /// Started, with the panel open (its buttons take clicks only while it shows).
    void Open() {
        Start();
        settings().Show();
    }
    SettingManager& settings() { return *hub()->settingManager(); }
    // The tint is how a switch shows its state: `COLOR_ON` or `COLOR_OFF` on the button's own
    // image.
    static Color Tint(const Ref<Button>& button) { return button->GetComponent<Image>()->color; }
    static bool Active(const Ref<Button>& button) { return button->gameObject()->activeSelf(); }
    int Debuggers() { return AdMediationSdk::Get().debuggersShown(); }
    int Pulses() { return static_cast<int>(Haptics::Get().pulses().size()); }
    std::vector<LangSelector*> Flags() {
        // The `true` takes in inactive objects, so the flags are found while the list is closed.
        return settings().langsContent->gameObject()->GetComponentsInChildren<LangSelector>(true);
    }
};

TEST_F(SettingManagerTest, ShowOpensThePanelWithTheLanguageListClosedAndTheCloseButtonsCloseIt) {
    Start();
    EXPECT_FALSE(settings().content->activeSelf());
    for (const Ref<Button>& close : {settings().bClose, settings().bCloseBlackBG}) {
        // Opened by hand first, so that the check below proves `Show` closes the list rather than
        // finding it closed already.
        settings().langsContent->gameObject()->SetActive(true);
        settings().Show();
        EXPECT_TRUE(settings().content->activeSelf());
        EXPECT_FALSE(settings().langsContent->gameObject()->activeSelf());
        close->Click();
        EXPECT_FALSE(settings().content->activeSelf());
    }
}

TEST_F(SettingManagerTest, EnFrAndDeGiveTheTemplateAndTwoCopies) {
    Start();
    EXPECT_TRUE(Active(settings().bLang));
    const std::vector<LangSelector*> flags = Flags();
    ASSERT_EQ(flags.size(), 3u);
    std::set<std::string> langs;
    for (const LangSelector* flag : flags) langs.insert(flag->lang());
    EXPECT_EQ(langs, (std::set<std::string>{"EN", "FR", "DE"}));
    EXPECT_EQ(settings().langSelectors.front()->lang(), "EN") << "the template is the EN button";
    // `langSelectors` holds the template alone, while `Flags` walks the hierarchy and finds all
    // three; use the hierarchy to reach the copies.
    EXPECT_EQ(settings().langSelectors.size(), 1u) << "copies are not listed";

    // A flag sets the language, shows it on the language button and closes the list.
    settings().Show();
    settings().bLang->Click();
    EXPECT_TRUE(settings().langsContent->gameObject()->activeSelf());
    // Looked up by language, so the test does not depend on the order in which the copies were
    // made.
    LangSelector* fr = *std::find_if(flags.begin(), flags.end(), [](auto* f) { return f->lang() == "FR"; });
    fr->bLang->Click();
    EXPECT_EQ(hub()->i18nManager()->GetLanguage(), "FR");
    EXPECT_EQ(settings().bLang->GetComponent<Image>()->sprite.get(), hub()->i18nManager()->GetLangSprite("FR"));
    EXPECT_FALSE(settings().langsContent->gameObject()->activeSelf());
}

TEST_F(SettingManagerTest, OneTableHidesTheLanguageButtonAndNoSwitchHidesTheButtonsPanel) {
    struct Case {
        bool toggles;
        bool panelShown;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.toggles);
        RestartEngine();
        // Set after the restart and before the hub starts, so the screen comes up with these
        // switches.
        config().SoundEffect = config().SoundMusic = config().Vibration = c.toggles;
        StartHub();
        // The tables exist once the hub has started, and the screen builds its flags in the first
        // frame. Cutting them down between the two makes it see a single language; after `Frame`
        // the copies would already be there.
        auto& tables = hub()->i18nManager()->i18NResourcesManager->i18ns;
        // `erase` returns the iterator after the removed entry, so both branches move on and no
        // invalid iterator is used.
        for (auto it = tables.begin(); it != tables.end();) it = it->first == "EN" ? std::next(it) : tables.erase(it);
        Frame();
        EXPECT_FALSE(Active(settings().bLang));
        EXPECT_EQ(Flags().size(), 1u) << "no copies";
        EXPECT_EQ(Active(settings().bSoundEffect), c.toggles);
        EXPECT_EQ(Active(settings().bSoundMusic), c.toggles);
        EXPECT_EQ(Active(settings().bVibration), c.toggles);
        // The language button is hidden in both cases, so it is the three switches that decide
        // whether the panel shows.
        EXPECT_EQ(settings().panelBts->activeSelf(), c.panelShown);
    }
}

TEST_F(SettingManagerTest, TheMusicTogglePausesAndResumesTheMusic) {
    Open();
    hub()->soundManager()->PlayMusic("Theme");
    // The same source is watched throughout: the toggle pauses and resumes it, with no second
    // `PlayMusic` call.
    AudioSource* music = hub()->soundManager()->GetMusicAudiosource();
    ASSERT_TRUE(music && music->isPlaying());
    EXPECT_EQ(Tint(settings().bSoundMusic), SettingManager::COLOR_ON);

    settings().bSoundMusic->Click();
    EXPECT_FALSE(music->isPlaying()) << "paused at once";
    EXPECT_EQ(Tint(settings().bSoundMusic), SettingManager::COLOR_OFF);
    EXPECT_EQ(Tint(settings().bSoundEffect), SettingManager::COLOR_ON) << "the others keep theirs";

    settings().bSoundMusic->Click();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(Tint(settings().bSoundMusic), SettingManager::COLOR_ON);
}

TEST_F(SettingManagerTest, OnlyTurningVibrationOnGivesAnImpact) {
    Open();
    Seconds(0.1f);
    // Earlier pulses may already be recorded, so the test compares with this count instead of with
    // zero.
    const int before = Pulses();
    settings().bVibration->Click();  // off
    EXPECT_EQ(Pulses(), before);
    EXPECT_EQ(Tint(settings().bVibration), SettingManager::COLOR_OFF);
    Seconds(0.1f);
    settings().bVibration->Click();  // on
    ASSERT_EQ(Pulses(), before + 1);
    // The count rose by exactly one, so the last record is the pulse of this click.
    EXPECT_EQ(Haptics::Get().pulses().back().preset, HapticPreset::LightImpact);
    EXPECT_EQ(Tint(settings().bVibration), SettingManager::COLOR_ON);
}

TEST_F(SettingManagerTest, TwoTapsOnTheVersionLineUnderThreeTenthsOfASecondOpenTheDebugger) {
    Open();
    struct Case {
        float gap;
        int debuggers;
    };
    // The limit is exclusive: taps 0.2 s apart open the debugger, taps exactly 0.3 s apart no
    // longer do.
    for (const Case& c : {Case{0.2f, 1}, Case{0.3f, 0}, Case{0.5f, 0}}) {
        SCOPED_TRACE(c.gap);
        // Keeps the cases apart: without the wait, the last tap of one case could pair with the
        // first tap of the next.
        Seconds(1.0f);
        const int before = Debuggers();
        settings().bVersion->Click();
        Seconds(c.gap);
        settings().bVersion->Click();
        // The counter runs on through the cases, so each one compares the difference.
        EXPECT_EQ(Debuggers() - before, c.debuggers);
    }
}

TEST_F(SettingManagerTest, TheVersionLineCarriesTheSampleWhenThereIsOne) {
    struct Case {
        std::vector<std::string> samples;
        const char* text;
    };
    Platform::settings().version = "1.4.2";
    // Without samples the text ends after the SDK version; with sample "a" and the stored "1-a" it
    // gains " (1-a)".
    for (const Case& c : {Case{{}, "v1.4.2  sdk2.4.0"}, Case{{"a"}, "v1.4.2  sdk2.4.0 (1-a)"}}) {
        RestartEngine();
        // Set again after the restart, so the expected text does not depend on whether the setting
        // survives it.
        Platform::settings().version = "1.4.2";
        config().ABVersion = 1;
        config().ABSamples = c.samples;
        // A fixed seed makes any random draw during the start the same on every run.
        Random::InitState(7);
        // Stored before `Start`, so the player already has a sample when the hub comes up.
        if (!c.samples.empty()) PlayerPrefs::SetString("KV_PLAYER_SAMPLE1", "1-a");
        Start();
        EXPECT_EQ(settings().tVersion->text, c.text);
    }
}

TEST_F(SettingManagerTest, TheCanvasMatchIsSetForTheScreenAtStart) {
    struct Case {
        int width, height;
        float match;
    };
    // Only the screen that is wider than it is tall gets a match above zero; the square one counts
    // with the portrait one and stays at 0.
    for (const Case& c : {Case{2688, 1248, 0.69f}, Case{1248, 2688, 0.0f}, Case{1500, 1500, 0.0f}}) {
        SCOPED_TRACE(c.width);
        RestartEngine();
        // Has to come before `Start`, since the match is worked out from the resolution found
        // there.
        Screen::SetResolution(c.width, c.height);
        Start();
        const CanvasScaler* scaler = settings().gameObject()->GetComponent<CanvasScaler>();
        ASSERT_TRUE(scaler);
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
        // Width and height change places, yet the match stays: 2688x1248 keeps 0.69 even as
        // 1248x2688, which would get 0 at a fresh start. The square case turns into itself.
        Screen::SetResolution(c.height, c.width);  // the device turns
        Frame();
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
    }
}

}  // namespace
