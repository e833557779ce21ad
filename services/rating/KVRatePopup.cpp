/*
 * Runs the rating prompt as two windows, the stars and the improvement form, and remembers its
 * outcome in two stored flags. Awake prepares the windows and connects the buttons; Show reopens
 * the prompt if the flags allow it. A star click goes through SelectStar, which either calls
 * Submit and opens the store page or swaps to the form, whose button also ends in Submit.
 */
#include "services/rating/KVRatePopup.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/ADataManager.h"

namespace {
const engine::TypeRegistration<KVRatePopup, BaseManager> kType{"KVRatePopup"};

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
}  // namespace

void KVRatePopup::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("_starsWindow", _starsWindow);
    f("_bStars", _bStars);
    f("_bStarClose", _bStarClose);
    f("_improvementWindow", _improvementWindow);
    f("_bImprovementSubmit", _bImprovementSubmit);
    f("_iEmptyStar", _iEmptyStar);
    f("_iStar", _iStar);
    f("initialValue", initialValue);
    f("minValueForRedirect", minValueForRedirect);
    f("showOnce", showOnce);
}

void KVRatePopup::Awake() {
    BaseManager::Awake();
    InitPopup(-1);
    InitButtons();
}

void KVRatePopup::InitPopup(int value) {
    SetActive(_starsWindow, true);
    SetActive(_improvementWindow, false);
    // Passing false only lights the stars, with no rating made. A value of 0 lights the first star
    // and 4 lights five of them.
    SelectStar(value < 0 ? initialValue : value, false);
}

void KVRatePopup::InitButtons() {
    if (_bStarClose) _bStarClose->onClick.Add(this, [this] { Close(); });
    if (_bImprovementSubmit) _bImprovementSubmit->onClick.Add(this, [this] { SubmitImprovement(); });
    for (size_t i = 0; i < _bStars.size(); ++i)
        if (_bStars[i].button)
            _bStars[i].button->onClick.Add(this, [this, i] { SelectStar(static_cast<int>(i), true); });
}

void KVRatePopup::Show(int value) {
    if (GetRatePopupDone() || (showOnce && GetRatePopupShown())) return;
    gameObject()->SetActive(true);
    // Resets the windows too, since a prompt left on the improvement form would otherwise reopen
    // there.
    InitPopup(value);
    SetRatePopupShown(true);
}

void KVRatePopup::SelectStar(int index, bool submit) {
    for (size_t i = 0; i < _bStars.size(); ++i)
        if (_bStars[i].image)
            _bStars[i].image->sprite = static_cast<int>(i) <= index ? _iStar.get() : _iEmptyStar.get();
    if (!submit) return;
    // Indexes start at 0 and ratings at 1, hence the subtraction. With a minimum of 4, index 2
    // (three stars) gives 2 < 3 and opens the form, while index 3 goes on to the store. In the
    // first case the done flag stays unset until the form is submitted.
    if (index < minValueForRedirect - 1) {
        SetActive(_improvementWindow, true);
        SetActive(_starsWindow, false);
        return;
    }
    Submit();
    gameObject()->SetActive(false);
    OpenStorePage();
}

void KVRatePopup::Submit() {
    SetActive(_starsWindow, false);
    onComplete.Invoke(true);
    SetRatePopupDone(true);
}

void KVRatePopup::OpenStorePage() {
    // The "market:" scheme is handled by the store app on Android.
    engine::Platform::OpenURL("market://details?id=" + engine::Platform::applicationIdentifier());
}

void KVRatePopup::Close() {
    gameObject()->SetActive(false);
    onComplete.Invoke(false);
}

void KVRatePopup::SubmitImprovement() {
    gameObject()->SetActive(false);
    Submit();
}

bool KVRatePopup::GetRatePopupShown() {
    return ADataManager::GetBool(RATE_POPUP_SHOWN, false);
}
void KVRatePopup::SetRatePopupShown(bool shown) {
    ADataManager::SetBool(RATE_POPUP_SHOWN, shown);
}
bool KVRatePopup::GetRatePopupDone() {
    return ADataManager::GetBool(RATE_POPUP_DONE, false);
}
void KVRatePopup::SetRatePopupDone(bool done) {
    ADataManager::SetBool(RATE_POPUP_DONE, done);
}
