#pragma once

#include "engine/input/Gestures.h"
#include "game/core/KVBehaviour.h"

/// Base of the components driven by the pan gesture: `PanController` calls these hooks, all empty
/// here. Distances are in reference pixels (the screen scaled to a height of 2688). `pan` is the
/// controller's recogniser; read its focus point (screen pixels) from it. A subclass that overrides one
/// overload of a name should bring the others in with `using Movable::GesturePanDown;`.
class Movable : public KVBehaviour {
public:
    virtual void GesturePanDelta(float /*x*/, float /*y*/) {}
    virtual void GesturePanDelta(float /*x*/, float /*y*/, engine::PanGestureRecognizer* /*pan*/) {}
    virtual void GesturePanDeltaX(float /*x*/) {}
    virtual void GesturePanDeltaX(float /*x*/, engine::PanGestureRecognizer* /*pan*/) {}
    virtual void GesturePanDeltaY(float /*y*/) {}
    virtual void GesturePanDeltaY(float /*y*/, engine::PanGestureRecognizer* /*pan*/) {}
    virtual void GesturePanDown() {}
    virtual void GesturePanDown(engine::PanGestureRecognizer* /*pan*/) {}
    virtual void GesturePanUp() {}
    virtual void GesturePanUp(engine::PanGestureRecognizer* /*pan*/) {}
    virtual void GesturePanDistance(float /*distanceX*/, float /*distanceY*/) {}
};
