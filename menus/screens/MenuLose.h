#pragma once

#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine
class Character;

/// The lose screen. Its main button changes with the losses since the last win or skip: a revive at the
/// nearest checkpoint paid by a rewarded advert, then a skip paid by one, then a free skip. The retry
/// button, shown 2 s in, replays the same map in its easier form. The main button's countdown empties in
/// 5 s and then hides it.
class MenuLose : public AMenu {
public:
    static constexpr float RETRY_DELAY = 2.0f;
    static constexpr float REVIVE_TIME = 5.0f;

    engine::Ref<engine::Button> bRetry;
    engine::Ref<engine::Button> bRevive;
    engine::Ref<engine::Image> iReviveFill;
    engine::Ref<engine::GameObject> reviveContainer;
    engine::Ref<engine::GameObject> skipContainer;
    engine::Ref<engine::GameObject> freeReviveContainer;
    engine::Ref<engine::GameObject> freeSkipContainer;

    void Fields(engine::FieldVisitor& f) override;

    /// Shows since the last win or skip; kept in memory only.
    int ReplayCount() const { return _replayCount; }
    void SetReplayCount(int value) { _replayCount = value; }

    void Display() override;
    /// Brings a copy of `pfCharacter` back at the checkpoint nearest the death and resumes play.
    void CharacterRevive(Character* pfCharacter);

protected:
    void Start() override;

private:
    // What the main button offers, from the losses since the last win or skip.
    enum class Offer { PaidRevive, PaidSkip, FreeSkip };
    Offer CurrentOffer() const;

    void UpdateUI();
    void Revive();
    void Skip();
    void Retry();

    int _replayCount = 0;
};
