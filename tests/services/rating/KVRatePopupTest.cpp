/*
 * Drives the rating prompt through its buttons and checks what comes out: which window shows, what
 * `onComplete` reports, which flags are saved and which store address is opened. `SetUp` starts
 * the hub and runs a frame before it subscribes, so `completions` gathers the outcomes in order.
 * The popup, its windows and its buttons are looked up by path on each call, so the helpers also
 * work on the new hub after a restart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/rating/KVRatePopup.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// The prompt of the shipped services template: five stars, the store from four stars on.
class KVRatePopupTest : public kvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Ends up as the id in the store address that the threshold test expects.
        Platform::settings().applicationIdentifier = "com.example.rooftops";
        StartHub();
        Frame();
        popup().onComplete.Add([this](bool rated) { completions.push_back(rated); });
    }

    KVRatePopup& popup() {
        return *hub()->transform()->Find("KVRatePopup")->gameObject()->GetComponent<KVRatePopup>();
    }
    GameObject* Window(const char* name) {
        return hub()->transform()->Find(std::string("KVRatePopup/Panel/") + name)->gameObject();
    }
    Button* Find(const std::string& path) {
        return hub()->transform()->Find("KVRatePopup/Panel/" + path)->gameObject()->GetComponent<Button>();
    }
    // The index counts from zero but the objects are named from one: `Star(3)` finds "Star4", the
    // four-star rating.
    Button* Star(int index) { return Find("StarsWindow/Stars/Star" + std::to_string(index + 1)); }
    int LitStars() {
        int lit = 0;
        for (int i = 0; i < 5; ++i) {
            const Image* image = Star(i)->GetComponent<Image>();
            // A star without a sprite fails the test here but does not crash it: the next line
            // checks again and counts it as unlit.
            EXPECT_NE(image->sprite.get(), nullptr);
            if (image->sprite && image->sprite->name() == "Star") ++lit;
        }
        return lit;
    }
    bool IsOpen() { return popup().gameObject()->activeSelf(); }
    const std::vector<std::string>& urls() { return Platform::openedUrls(); }

    std::vector<bool> completions;
};

TEST_F(KVRatePopupTest, OpensWithTheStarsOfItsInitialValue) {
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(KVRatePopup::GetRatePopupShown());
    // -1 asks for the popup's own `initialValue`, as the count of lit stars below shows.
    popup().Show(-1);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(KVRatePopup::GetRatePopupShown());
    EXPECT_TRUE(Window("StarsWindow")->activeSelf());
    EXPECT_FALSE(Window("ImprovementWindow")->activeSelf());
    EXPECT_EQ(LitStars(), popup().initialValue + 1);

    struct InitialCase {
        int value;
        int lit;
    };
    // The value is an index, so 0 lights one star and 2 lights three. 5 would light a sixth, but
    // the count stays at the five there are.
    for (const InitialCase c : {InitialCase{0, 1}, InitialCase{2, 3}, InitialCase{5, 5}}) {
        popup().Show(c.value);
        EXPECT_EQ(LitStars(), c.lit) << c.value;
    }
    EXPECT_TRUE(completions.empty());
}

TEST_F(KVRatePopupTest, BelowTheRedirectThresholdOpensTheImprovementForm) {
    ASSERT_EQ(popup().minValueForRedirect, 4);
    popup().Show(-1);
    // The third star: 3 is below the threshold of 4, so the form opens. Nothing is complete or
    // saved until Submit.
    Star(2)->Click();
    EXPECT_EQ(LitStars(), 3);
    EXPECT_TRUE(Window("ImprovementWindow")->activeSelf());
    EXPECT_FALSE(Window("StarsWindow")->activeSelf());
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(urls().empty());
    EXPECT_FALSE(KVRatePopup::GetRatePopupDone());

    Find("ImprovementWindow/Submit")->Click();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(KVRatePopup::GetRatePopupDone());
    EXPECT_TRUE(urls().empty()) << "the form does not go to the store";
}

TEST_F(KVRatePopupTest, AtTheThresholdTheRatingGoesToTheStore) {
    popup().Show(-1);
    // The fourth star: 4 meets the minimum of 4, so the click alone closes the popup, completes it
    // and opens the store.
    Star(3)->Click();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(KVRatePopup::GetRatePopupDone());
    // Checks the stored key itself, so a renamed key fails here even if the getter still agrees
    // with it.
    EXPECT_TRUE(PlayerPrefs::HasKey("RATE_POPUP_DONE1"));
    EXPECT_EQ(urls(), std::vector<std::string>{"market://details?id=com.example.rooftops"});

    popup().Show(-1);
    EXPECT_FALSE(IsOpen()) << "never again after a rating";
    // The refused `Show` reports nothing: still the one entry from the rating.
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(KVRatePopupTest, ClosingSavesNothingAndShowOnceHoldsItClosed) {
    popup().Show(-1);
    Find("StarsWindow/Close")->Click();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_FALSE(KVRatePopup::GetRatePopupDone());

    popup().Show(-1);
    EXPECT_TRUE(IsOpen()) << "without showOnce it opens again";
    Find("StarsWindow/Close")->Click();

    popup().showOnce = true;
    popup().Show(-1);
    EXPECT_FALSE(IsOpen());
    // The two entries come from the two closes; the `Show` held back by `showOnce` adds none.
    EXPECT_EQ(completions, (std::vector<bool>{false, false}));
}

TEST_F(KVRatePopupTest, TheFlagsPersistAcrossRuns) {
    popup().Show(-1);
    Star(4)->Click();
    // The restart leaves only what was stored, so the flags read below must come from saved data.
    RestartEngine();
    StartHub();
    Frame();
    EXPECT_TRUE(KVRatePopup::GetRatePopupShown());
    EXPECT_TRUE(KVRatePopup::GetRatePopupDone());
    popup().Show(-1);
    EXPECT_FALSE(IsOpen());
}

}  // namespace
