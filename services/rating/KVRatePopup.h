#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "services/BaseManager.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {
class GameObject;
}  // namespace engine

/// The five-star rating prompt: a high rating opens the store page, a low one the improvement form.
/// Once a rating is submitted it never shows again.
class KVRatePopup : public BaseManager {
public:
    /// One star: its picture and its button.
    struct StarButton {
        engine::Ref<engine::Image> image;
        engine::Ref<engine::Button> button;

        void Fields(engine::FieldVisitor& f) {
            f("image", image);
            f("button", button);
        }
    };

    static inline const std::string RATE_POPUP_SHOWN = "RATE_POPUP_SHOWN";
    static inline const std::string RATE_POPUP_DONE = "RATE_POPUP_DONE";

    /// Index of the last star lit when the prompt opens (0..5).
    int initialValue = 0;
    /// The lowest rating, in stars, that goes to the store (1..5).
    int minValueForRedirect = 4;
    bool showOnce = false;
    /// True once a rating was submitted, false when the prompt was closed.
    engine::Event<bool> onComplete;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    virtual void InitPopup(int value);
    virtual void InitButtons();
    /// Opens the prompt unless a rating was submitted (or, with `showOnce`, it was shown already). A
    /// negative `value` lights the stars up to the editor's `initialValue`.
    virtual void Show(int value);
    /// Lights the stars up to `index`; with `submit`, rates `index` + 1 stars.
    virtual void SelectStar(int index, bool submit);
    virtual void Submit();
    /// Opens "market://details?id=" + the application id.
    virtual void OpenStorePage();

    static bool GetRatePopupShown();
    static void SetRatePopupShown(bool shown);
    static bool GetRatePopupDone();
    static void SetRatePopupDone(bool done);

private:
    void Close();
    void SubmitImprovement();

    engine::Ref<engine::GameObject> _starsWindow;
    std::vector<StarButton> _bStars;
    engine::Ref<engine::Button> _bStarClose;
    engine::Ref<engine::GameObject> _improvementWindow;
    engine::Ref<engine::Button> _bImprovementSubmit;
    engine::Ref<engine::Sprite> _iEmptyStar;
    engine::Ref<engine::Sprite> _iStar;
};
