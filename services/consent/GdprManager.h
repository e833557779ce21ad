#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "services/BaseManager.h"
#include "services/consent/PrivacyPartners.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Text;
class Toggle;
}  // namespace engine

/// The three-step consent screen: consent to analytics and to personalised adverts, and the privacy
/// policies of the maker and its partners.
class GdprManager : public BaseManager {
public:
    using Privacy = ::Privacy;
    /// The maker's entry, first in the list.
    static constexpr const char* MAKER_LABEL = "Korvane";

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Button> pfBPrivacy;
    engine::Ref<engine::GameObject> gridPrivacies;
    engine::Ref<engine::GameObject> step1;
    engine::Ref<engine::GameObject> step2;
    engine::Ref<engine::GameObject> step3;
    engine::Ref<engine::Button> bS1Accept;
    engine::Ref<engine::Button> bS1No;
    engine::Ref<engine::Button> bS2Accept;
    engine::Ref<engine::Button> bS2Next;
    engine::Ref<engine::Button> bS3Accept;
    engine::Ref<engine::Button> bS3Back;
    engine::Ref<engine::Toggle> togAnalytics;
    engine::Ref<engine::Toggle> togAds;
    /// Texts in which "[GAME]" is replaced with the product name.
    std::vector<engine::Ref<engine::Text>> texts;
    /// The partners listed after the maker.
    engine::Ref<PrivacyPartners> privacyPartners;

    /// The maker first, then the partners; filled when the manager wakes.
    std::vector<Privacy> privacies;

    int ExecutionOrder() const override { return -15; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// Shows step 1 with the toggles at the saved consents; `action` runs once the player has answered.
    void Show(std::function<void()> action);
    /// Consents to everything and closes.
    void Accept();
    void ShowStep2();
    void ShowStep3();
    void ShowStep(engine::GameObject* step);
    void HideAllSteps();

private:
    void BuildPrivacies();
    void MakePrivacyButtons();
    void ReplaceGameName();
    void BindButtons();
    void ConfirmToggles();
    void Finish();
    /// Tells the analytics SDK, the attribution layer and the session statistics the saved answer.
    void ApplyAnalyticsConsent();

    std::function<void()> _action;
};
