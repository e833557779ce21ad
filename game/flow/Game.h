#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

class AMenu;
class MenuGame;
class MenuHome;
class MenuLose;
class MenuWin;
class Map;

/// The level flow: the game's state, the one screen shown for it, the level map created at each Home,
/// and the start and end of every played level reported to the services hub. One per scene, reached
/// through `KVBehaviour::GAME`.
class Game : public KVBehaviour {
public:
    enum class States : int32_t { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
    /// Listeners take the new state; they run in the order added, before any screen changes.
    using StateEvent = engine::Event<States>;

    StateEvent onStateChange;
    engine::Ref<MenuHome> menuHome;
    engine::Ref<MenuGame> menuGame;
    engine::Ref<MenuLose> menuLose;
    engine::Ref<MenuWin> menuWin;
    /// The level map in the scene; none until the first Home.
    engine::Ref<Map> map;

    void Fields(engine::FieldVisitor& f) override;

    States state() const { return _state; }
    /// Changes the state and carries out all its effects; writing the current state does nothing.
    void SetState(States value);

    /// Wins the running level (only while Playing).
    void Win();
    /// Loses the running level (only while Playing).
    void Lose();
    /// Replaces the level map by a copy of the one `ResourcesManager` chooses, as a child of this object.
    /// The old map is destroyed at the end of the frame.
    void Reset();

    /// Where objects created during a level go, so that they leave with its map: the current level map,
    /// or the scene's root when there is no game or no map yet.
    static engine::Transform* LevelParent();

protected:
    void Start() override;

private:
    void HideAllMenus();

    States _state = States::None;
};

/// The state's name ("Home"), for logs.
const char* ToString(Game::States state);
