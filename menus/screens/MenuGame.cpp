/*
 * Runs the in-game screen: Start binds the buttons and hides the jump hint and the skip button,
 * Display schedules the skip button's entrance, and Hide puts both away again. Jumps act on the
 * player's current character, whereas skipping and going back pass through the ads manager and
 * change the game from its callbacks.
 */
#include "menus/screens/MenuGame.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/foundation/SetActive.h"
#include "game/player/Player.h"
#include "menus/items/UIAbility.h"
#include "menus/screens/AbilityHud.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"

using namespace engine;

namespace {
const TypeRegistration<MenuGame, AMenu> kType{"MenuGame"};

// Tolerates an unset reference by giving nullptr instead of dereferencing it.
template <class T>
GameObject* ObjectOf(const Ref<T>& component) {
    return component ? component->gameObject() : nullptr;
}
}  // namespace

void MenuGame::Fields(FieldVisitor& f) {
    AMenu::Fields(f);
    f("bBack", bBack);
    f("bJUmp", bJUmp);
    f("bSkip", bSkip);
    f("animJump", animJump);
    f("iJump", iJump);
    f("abilityHud", abilityHud);
    f("secondChanceFeedback", secondChanceFeedback);
    f("actionButtons", actionButtons);
    f("bHorse", bHorse);
}

void MenuGame::Start() {
    if (bBack) bBack->onClick.Add(this, [this] { Back(); });
    if (bJUmp) bJUmp->onClick.Add(this, [this] { Jump(); });
    SetActive(animJump, false);
    SetActive(iJump, true);
    SetActive(bJUmp, false);
    if (bSkip) bSkip->onClick.Add(this, [this] { Skip(); });
    SetActive(bSkip, false);
}

void MenuGame::Update() {
    if (Input::GetKeyDown(KeyCode::Space)) Jump();
}

void MenuGame::Display() {
    AMenu::Display();
    // Scheduled at every Display, since Hide switches the skip button off.
    InvokeCallback(SKIP_DELAY, [this] { PopInSkip(); });
}

void MenuGame::Hide() {
    AMenu::Hide();
    SetActive(animJump, false);
    SetActive(bSkip, false);
}

void MenuGame::ShowActionButtons() {
    const UIAbility* weaponSlot = abilityHud ? abilityHud->bWeaponAbility.get() : nullptr;
    const Button* weaponButton = weaponSlot ? weaponSlot->bAbility.get() : nullptr;
    // The weapon button is held back while the character has no weapon ability, matching
    // AbilityHud; the other action buttons are activated regardless.
    const bool weaponShown = AbilityHud::LiveWeaponHolder() != nullptr;
    for (const Ref<Button>& button : actionButtons)
        if (button) button->gameObject()->SetActive(button.get() != weaponButton || weaponShown);
}

void MenuGame::PopInSkip() {
    GameObject* skip = ObjectOf(bSkip);
    if (!skip) return;
    // Scaled to zero before activation, so the button grows from nothing instead of flashing at
    // full size.
    skip->transform()->SetLocalScale(glm::vec3(0.0f));
    Tweens::Scale(skip->transform(), 1.0f, SKIP_POP_TIME);
    skip->SetActive(true);
}

void MenuGame::TutoJump() {
    SetActive(animJump, true);
    InvokeCallback(HINT_TIME, [this] { SetActive(animJump, false); });
}

void MenuGame::Skip() {
    KVMANAGER->adsManager()->ShowRewarded([](bool rewarded) {
        // Winning requires the reward: an advert that ends without it leaves the level as it was.
        if (rewarded && GAME) GAME->Win();
    });
}

void MenuGame::SecondChance() {
    SetActive(secondChanceFeedback, true);
    if (!GAME) return;
    // The timer is started on the game and captures the banner by value, so the callback does not
    // use this screen.
    GAME->InvokeCallback(HINT_TIME, [banner = secondChanceFeedback] { SetActive(banner, false); });
}

void MenuGame::Back() {
    KVMANAGER->adsManager()->ShowInterstitial(
        [] {
            // GAME is read when the callback runs, so it is tested there.
            if (GAME) GAME->SetState(Game::States::Home);
        },
        -1.0f, false);
}

void MenuGame::Jump() {
    // During a revive the old character is already destroyed and the new one not yet spawned.
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    if (character) character->Jump(JUMP_FORCE, /*sound=*/true, /*forceJump=*/false);
}
