/*
 * Drives the level flow from one place, SetState: it stores the new state, tells the listeners,
 * then carries out that state's effects. Entering Home also swaps the level map through Reset,
 * while Playing, Lose and Win report to the services hub before their screen is shown. Win and
 * Lose are accepted only from Playing and add a sound after the change.
 */
#include "game/flow/Game.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/enemies/AISamurai.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "game/sound/Sounds.h"
#include "menus/screens/AMenu.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuLose.h"
#include "menus/screens/MenuWin.h"
#include "services/KVManager.h"

using namespace engine;

namespace {
const TypeRegistration<Game, KVBehaviour> kType{"Game"};
const KVBehaviour::SceneSlot<Game> kSlot{KVBehaviour::GAME};
}

void Game::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("menuHome", menuHome);
    f("menuGame", menuGame);
    f("menuLose", menuLose);
    f("menuWin", menuWin);
}

void Game::Start() {
    // The state begins as None, so this counts as a change and builds the first map.
    GAME->SetState(States::Home);
}

void Game::SetState(States value) {
    if (value == _state) return;
    _state = value;
    // The state is already stored, so a listener that reads state() gets the new value, but at
    // Home the old map is still in place.
    onStateChange.Invoke(value);
    switch (value) {
        case States::Home:
            HideAllMenus();
            menuHome->Display();
            Reset();
            break;
        case States::Playing:
            KVMANAGER->OnGameStarted(DATAMANAGER->GetLevel());
            HideAllMenus();
            menuGame->Display();
            break;
        case States::Lose:
            KVMANAGER->OnGameFinished(false, 0.0f);
            HideAllMenus();
            menuLose->Display();
            break;
        case States::Win:
            RESOURCESMANAGER->mapLast.Reset();
            KVMANAGER->OnGameFinished(true, 0.0f);
            // Called after the finish is reported, so the hub hears of the win before the progress
            // moves on.
            DATAMANAGER->NextLevel();
            HideAllMenus();
            menuWin->Display();
            break;
        default:
            break;
    }
}

// Hiding all four screens first means the caller need not know which one was showing. All four
// references must be set in the level data.
void Game::HideAllMenus() {
    menuHome->Hide();
    menuGame->Hide();
    menuLose->Hide();
    menuWin->Hide();
}

void Game::Reset() {
    if (map) {
        // The next map's navigation mesh replaces this one's at once: its samurai stop steering now, not
        // at the end of the frame, on a mesh they are no longer placed on.
        for (AISamurai* ai : map->gameObject()->GetComponentsInChildren<AISamurai>()) ai->SetEnabled(false);
        // Destruction waits for the end of the frame, so the old map and its replacement exist
        // side by side until then.
        Object::Destroy(map->gameObject());
    }
    Map* original = RESOURCESMANAGER->GetMap();
    if (!original) return;
    GameObject* copy = Instantiate(original->gameObject(), transform());
    map = copy->GetComponent<Map>();
}

void Game::Win() {
    // The first result stands: if Win and Lose are both called in one frame, the second finds the
    // state already changed and returns.
    if (GAME->state() != States::Playing) return;
    GAME->SetState(States::Win);
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("Win", 1.0f);
}

void Game::Lose() {
    if (GAME->state() != States::Playing) return;
    GAME->SetState(States::Lose);
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("Lose", 1.0f);
}

Transform* Game::LevelParent() {
    const Game* game = GAME.get();
    return game && game->map ? game->map->transform() : nullptr;
}

const char* ToString(Game::States state) {
    switch (state) {
        case Game::States::None:
            return "None";
        case Game::States::Home:
            return "Home";
        case Game::States::Playing:
            return "Playing";
        case Game::States::Lose:
            return "Lose";
        case Game::States::Win:
            return "Win";
    }
    // Reached only by a number outside the enumeration, such as a cast 7.
    return "?";
}
