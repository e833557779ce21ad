#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Button;
}

/// A button that runs an action once a rewarded advert was watched to its reward.
class BRewardedAction : public KVBehaviour {
public:
    engine::Ref<engine::Button> bUnlock;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    void SetAction(std::function<void()> action) { _action = std::move(action); }

private:
    void ExecuteAction();

    std::function<void()> _action;
};
