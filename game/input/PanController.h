#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/Gestures.h"
#include "game/core/KVBehaviour.h"
#include "game/input/Movable.h"

/// Owns the level's one pan gesture and forwards its state changes, scaled to the 2688-pixel reference
/// height, to every `Movable` under the game object (collected once, at the first frame). Each pan end
/// also turns the character back to straight ahead, once per collected `Movable`.
class PanController : public KVBehaviour {
public:
    /// Reference screen height, pixels.
    static constexpr float REFERENCE_HEIGHT = 2688.0f;

    /// Replaces the registered recogniser by a new one with a threshold of 0.
    void InitPan();
    /// The recogniser registered now.
    engine::PanGestureRecognizer* pan() const { return _pan.get(); }
    const std::vector<engine::Ref<Movable>>& movables() const { return _movables; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPanStateUpdated(engine::GestureRecognizer* gesture);

    std::vector<engine::Ref<Movable>> _movables;
    std::shared_ptr<engine::PanGestureRecognizer> _pan;
};
