/*
 * Runs the lose screen: each display counts one more loss, and that count alone decides what the
 * main button offers. UpdateUI shows the container that matches CurrentOffer, and Revive asks
 * CurrentOffer again at the click, so the label and the action agree as long as the count is
 * unchanged in between. A revive ends in the Playing state, while a skip or a retry goes through
 * Home. Only Skip resets the count here; the win screen does so from outside.
 */
#include "menus/screens/MenuLose.h"

#include <limits>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/foundation/SetActive.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuGame.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"

using namespace engine;

namespace {
const TypeRegistration<MenuLose, AMenu> kType{"MenuLose"};
}  // namespace

void MenuLose::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("bRetry", bRetry);
    f("bRevive", bRevive);
    f("iReviveFill", iReviveFill);
    f("reviveContainer", reviveContainer);
    f("skipContainer", skipContainer);
    f("freeReviveContainer", freeReviveContainer);
    f("freeSkipContainer", freeSkipContainer);
}

void MenuLose::Start() {
    if (bRetry) bRetry->onClick.Add(this, [this] { Retry(); });
    if (bRevive) bRevive->onClick.Add(this, [this] { Revive(); });
}

void MenuLose::Display() {
    AMenu::Display();
    UpdateUI();
}

void MenuLose::UpdateUI() {
    SetActive(bRevive, true);
    SetActive(bRetry, false);
    InvokeCallback(RETRY_DELAY, [this] { SetActive(bRetry, true); });

    if (iReviveFill) {
        iReviveFill->SetFillAmount(1.0f);
        // Stops a countdown left from an earlier display, whose completion could otherwise hide
        // the button before the new 5 s are over.
        Tweens::Kill(iReviveFill.get(), false);
        Tweens::Fill(iReviveFill.get(), 0.0f, REVIVE_TIME)
            .SetEase(Ease::Linear)
            .OnComplete([button = bRevive] { SetActive(button, false); });
    }

    // Counted before CurrentOffer is read, so the first loss is seen as 1, not 0. Stopping at the
    // largest int avoids signed overflow and keeps the offer at the free skip.
    if (_replayCount < std::numeric_limits<int>::max()) ++_replayCount;
    SetActive(skipContainer, false);
    SetActive(reviveContainer, true);
    SetActive(freeSkipContainer, false);
    switch (CurrentOffer()) {
        case Offer::PaidRevive:
            break;
        case Offer::PaidSkip:
            SetActive(skipContainer, true);
            SetActive(reviveContainer, false);
            break;
        case Offer::FreeSkip:
            SetActive(freeSkipContainer, true);
            SetActive(skipContainer, false);
            SetActive(reviveContainer, false);
            break;
    }
}

// Losses 1, 2 and 3 give the paid revive, the paid skip and the free skip; every later loss stays
// at the free skip, and 0 counts as a paid revive.
MenuLose::Offer MenuLose::CurrentOffer() const {
    if (_replayCount >= 3) return Offer::FreeSkip;
    return _replayCount == 2 ? Offer::PaidSkip : Offer::PaidRevive;
}

void MenuLose::Revive() {
    AdsManager* ads = KVMANAGER->adsManager();
    switch (CurrentOffer()) {
        case Offer::PaidRevive:
            ads->ShowRewarded([this, self = Ref<MenuLose>(this)](bool rewarded) {
                if (rewarded && self && PLAYER) CharacterRevive(PLAYER->CurrentCharacterPrefab.get());
            });
            break;
        case Offer::PaidSkip:
            ads->ShowRewarded([this, self = Ref<MenuLose>(this)](bool rewarded) {
                if (rewarded && self) Skip();
            });
            break;
        case Offer::FreeSkip:
            Skip();
            break;
    }
}

void MenuLose::Skip() {
    // The last map is dropped and the level advanced before Home is entered, so whatever that
    // change of state reads is already up to date.
    RESOURCESMANAGER->mapLast.Reset();
    DATAMANAGER->NextLevel();
    GAME->SetState(Game::States::Home);
    _replayCount = 0;
}

// The death point has to be read before the respawn, which replaces the dead character. With no
// checkpoint or template it returns before changing the state. The loss count is kept, so losing
// again after a first revive offers the paid skip.
void MenuLose::CharacterRevive(Character* pfCharacter) {
    CAM->FollowTarget();
    // The dead character stays until the respawn replaces it; without one (already replaced) the player's
    // own position stands for it.
    const Character* dead = PLAYER->character.get();
    const glm::vec3 deathPoint = dead ? dead->transform()->position() : PLAYER->transform()->position();
    Transform* checkpoint = GAME->map ? GAME->map->GetCheckpoint(deathPoint) : nullptr;
    if (!checkpoint || !pfCharacter) {
        Log::Error("MenuLose: no checkpoint or character template to revive at");
        return;
    }
    PLAYER->ReSpawnCharacter(pfCharacter, checkpoint, true);
    if (GAME->menuGame) GAME->menuGame->SecondChance();
    GAME->SetState(Game::States::Playing);
}

void MenuLose::Retry() {
    KVMANAGER->adsManager()->ShowInterstitial(
        [] {
            GAME->SetState(Game::States::Home);
            // Comes after the change to Home so that it acts on the map the game holds then.
            // Unlike Skip, a retry keeps both mapLast and the loss count.
            if (GAME->map) GAME->map->Easy();
        },
        -1.0f, false);
}
