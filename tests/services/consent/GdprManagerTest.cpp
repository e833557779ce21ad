/*
 * Drives the consent screen by clicking its real buttons and checks what is shown, saved and
 * opened. The path is step 1, then step 2 through No, then step 3 through Next; Accept on the
 * first two steps grants both consents, while on step 3 it saves the toggles. Each Accept hides
 * the canvas and runs the callback given to Show(), if there is one. The saved consents live in
 * KVDataManager, and the next Show() sets the toggles from them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/ads/AdsManager.h"
#include "services/consent/GdprManager.h"
#include "services/consent/NoInternetManager.h"
#include "services/consent/PushNotificationManager.h"
#include "services/data/KVDataManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// The consent screen of the shipped services template.
class GdprManagerTest : public kvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The product name and the extra text are put in place before StartHub(), because the hub
        // is built from the KVManager template and the listed texts receive the name during its
        // start.
        Platform::settings().productName = "Rooftop Dash";
        AddUnlistedPlaceholder();
        StartHub();
        Frame();
    }
    // A text of the same step that is not in the screen's list keeps its placeholder.
    void AddUnlistedPlaceholder() {
        // Load gives the template object itself, so a child added here is part of the hub built
        // from it afterwards; OnlyTheListedTextsNameTheGame looks it up in the running screen.
        auto* original = Resources::Load<GameObject>("KVManager");
        ASSERT_NE(original, nullptr);
        Transform* step1 = original->transform()->Find("GdprManager/Canvas/Panel/Step1");
        ASSERT_NE(step1, nullptr);
        GameObject* extra = GameObject::CreateDetached("Unlisted");
        extra->transform()->SetParent(step1, false);
        extra->AddComponent<Text>()->text = "Thanks for playing [GAME]";
    }

    GdprManager& gdpr() { return *hub()->gdprManager(); }
    KVDataManager& data() { return *hub()->dataManager(); }
    // Needs every parent active as well, so a step counts as visible only while the screen is
    // open. ScreenShown() looks at the canvas object's own flag instead.
    bool Visible(GameObject* go) { return go->activeInHierarchy(); }
    bool ScreenShown() { return gdpr().canvas->gameObject()->activeSelf(); }
    std::vector<GameObject*> PrivacyButtons() {
        std::vector<GameObject*> buttons;
        // Inactive children are skipped, so a hidden object in the grid can't shift the index that
        // pairs a button with its entry.
        for (Transform* child : gdpr().gridPrivacies->transform()->children())
            if (child->gameObject()->activeSelf()) buttons.push_back(child->gameObject());
        return buttons;
    }
};

TEST_F(GdprManagerTest, OnePrivacyButtonPerDisplayedEntryTheMakerFirst) {
    // Of the 19 entries 16 are displayed, so three get no button. Button i must carry the label of
    // the i-th displayed entry, which checks the order too.
    ASSERT_EQ(gdpr().privacies.size(), 19u);
    EXPECT_EQ(gdpr().privacies.front().label, "Korvane");
    EXPECT_EQ(gdpr().privacies.front().link, AdsManager::DATA_PRIVACY_URL);
    EXPECT_FALSE(AdsManager::DATA_PRIVACY_URL.empty());

    std::vector<std::string> displayed;
    for (const auto& p : gdpr().privacies)
        if (p.display) displayed.push_back(p.label);
    const std::vector<GameObject*> buttons = PrivacyButtons();
    ASSERT_EQ(buttons.size(), 16u);
    ASSERT_EQ(displayed.size(), 16u);
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->GetComponentInChildren<Text>(true)->text, displayed[i]) << i;
    EXPECT_FALSE(gdpr().pfBPrivacy->gameObject()->activeSelf()) << "the template stays hidden";

    // The screen is walked to step 3 before the privacy buttons are clicked: No leads to step 2
    // and Next to step 3.
    gdpr().Show(nullptr);
    gdpr().bS1No->Click();
    gdpr().bS2Next->Click();
    buttons[0]->GetComponent<Button>()->Click();
    buttons[1]->GetComponent<Button>()->Click();
    ASSERT_EQ(Platform::openedUrls().size(), 2u);
    EXPECT_EQ(Platform::openedUrls()[0], AdsManager::DATA_PRIVACY_URL);
    // Button 1 is compared with entry 1 of the full list, which holds only while the first two
    // entries are both displayed; a hidden second entry would shift the pairing.
    EXPECT_EQ(Platform::openedUrls()[1], gdpr().privacies[1].link);
}

TEST_F(GdprManagerTest, OnlyTheListedTextsNameTheGame) {
    ASSERT_FALSE(gdpr().texts.empty());
    for (const auto& text : gdpr().texts) {
        // Both checks are needed: a text with two placeholders of which one was replaced would
        // contain the name and still show "[GAME]".
        EXPECT_NE(text->text.find("Rooftop Dash"), std::string::npos) << text->text;
        EXPECT_EQ(text->text.find("[GAME]"), std::string::npos) << text->text;
    }
    const Transform* unlisted = gdpr().step1->transform()->Find("Unlisted");
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(unlisted->gameObject()->GetComponent<Text>()->text, "Thanks for playing [GAME]");
}

TEST_F(GdprManagerTest, StepThreeSavesTheTogglesAndReopeningShowsThem) {
    EXPECT_FALSE(ScreenShown());
    int done = 0;
    gdpr().Show([&done] { ++done; });
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(Visible(gdpr().step1.get()));
    // Nothing has been saved yet, and an unsaved consent reads as granted, so both toggles start
    // on.
    EXPECT_TRUE(gdpr().togAnalytics->isOn());
    EXPECT_TRUE(gdpr().togAds->isOn());

    gdpr().bS1No->Click();
    EXPECT_TRUE(Visible(gdpr().step2.get()));
    EXPECT_FALSE(Visible(gdpr().step1.get()));
    gdpr().bS2Next->Click();
    EXPECT_TRUE(Visible(gdpr().step3.get()));
    // Back goes a single step, to step 2, so Next is needed once more to return to step 3.
    gdpr().bS3Back->Click();
    EXPECT_TRUE(Visible(gdpr().step2.get()));
    EXPECT_FALSE(Visible(gdpr().step3.get()));
    gdpr().bS2Next->Click();

    // Only the ads toggle is turned off, so the two saved values differ and a mix-up between them
    // would show.
    gdpr().togAds->Click();
    EXPECT_FALSE(gdpr().togAds->isOn());
    gdpr().bS3Accept->Click();
    EXPECT_FALSE(data().GetGdprAds());
    EXPECT_TRUE(data().GetGdprAnalytics());
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(done, 1);

    gdpr().Show([&done] { done += 10; });
    // The second opening takes its toggles from the saved consents and begins at step 1 again,
    // although the screen was closed on step 3.
    EXPECT_TRUE(gdpr().togAnalytics->isOn());
    EXPECT_FALSE(gdpr().togAds->isOn());
    EXPECT_TRUE(Visible(gdpr().step1.get()));
}

TEST_F(GdprManagerTest, AcceptOnStepOneOrTwoConsentsToEverything) {
    for (bool fromStepTwo : {false, true}) {
        // Both consents are first saved as refused, so the granted values read after the click can
        // only come from Accept. The ads toggle is off at that moment, which shows that Accept on
        // these steps doesn't save the toggles.
        data().SetGdprAds(false);
        data().SetGdprAnalytics(false);
        int done = 0;
        gdpr().Show([&done] { ++done; });
        EXPECT_FALSE(gdpr().togAds->isOn());
        if (fromStepTwo) {
            gdpr().bS1No->Click();
            gdpr().bS2Accept->Click();
        } else {
            gdpr().bS1Accept->Click();
        }
        EXPECT_TRUE(data().GetGdprAds()) << fromStepTwo;
        EXPECT_TRUE(data().GetGdprAnalytics()) << fromStepTwo;
        EXPECT_FALSE(ScreenShown());
        EXPECT_EQ(done, 1);
    }
}

TEST_F(GdprManagerTest, AScreenOpenedWithoutCallbackStillCloses) {
    gdpr().Show(nullptr);
    gdpr().bS1Accept->Click();
    EXPECT_FALSE(ScreenShown());
    EXPECT_TRUE(data().GetGdprAds());
}

TEST_F(GdprManagerTest, TheStepTitlesAreTranslated) {
    // The title's key is replaced by the text of the current language; the expected text is the
    // English one, so the test relies on the hub starting in English.
    gdpr().Show(nullptr);
    const Transform* title = gdpr().step1->transform()->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->gameObject()->GetComponent<Text>()->text, "Your privacy");
}

TEST_F(GdprManagerTest, ConnectivityAndNotificationHooksDoNothing) {
    ASSERT_NE(hub()->noInternetManager(), nullptr);
    ASSERT_NE(hub()->pushNotificationManager(), nullptr);
    // These two calls pass by returning; GetStatus() answers with an empty text.
    hub()->noInternetManager()->CheckInternet();
    hub()->pushNotificationManager()->DeleteNotification("any");
    EXPECT_EQ(hub()->pushNotificationManager()->GetStatus(), "");
}

}  // namespace
