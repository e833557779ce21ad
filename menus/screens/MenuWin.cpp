/*
 * Runs the win screen: the next button leads Home through an interstitial, and each show clears
 * the lose screen's loss count. MenuPrevision calls ShowDefault when it finds no locked character
 * to forecast.
 */
#include "menus/screens/MenuWin.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "menus/screens/MenuLose.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"

using namespace engine;

namespace {
const TypeRegistration<MenuWin, AMenu> kType{"MenuWin"};
}

void MenuWin::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("bNext", bNext);
    f("defaultMenuWin", defaultMenuWin);
    f("menuPrevision", menuPrevision);
}

void MenuWin::Start() {
    if (!bNext) return;
    bNext->onClick.Add(this, [] {
        KVMANAGER->adsManager()->ShowInterstitial([] { GAME->SetState(Game::States::Home); }, -1.0f, false);
    });
}

void MenuWin::Display() {
    AMenu::Display();
    // The next loss raises this 0 to 1, so the lose screen starts again with the revive offer.
    if (GAME->menuLose) GAME->menuLose->SetReplayCount(0);
}

void MenuWin::ShowDefault() {
    if (menuPrevision) menuPrevision->SetActive(false);
    if (defaultMenuWin) defaultMenuWin->SetActive(true);
}
