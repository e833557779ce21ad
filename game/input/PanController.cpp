/*
 * Passes one pan gesture on to the Movable components found under the game object, in units that
 * do not depend on the screen's height. Awake registers the recogniser, Start collects the
 * receivers, and each state update then goes to them in list order. OnDestroy takes the recogniser
 * out of the service again.
 */
#include "game/input/PanController.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<Movable, KVBehaviour> kMovableType{"Movable"};
const TypeRegistration<PanController, KVBehaviour> kPanControllerType{"PanController"};
}  // namespace

void PanController::Awake() {
    KVBehaviour::Awake();
    InitPan();
}

void PanController::InitPan() {
    GestureService& service = GestureService::Current();
    // A repeated call first withdraws the earlier recogniser, so that one pan is not reported
    // twice.
    if (_pan) service.RemoveGesture(_pan);
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    pan->onStateUpdated.Add(this, [this](GestureRecognizer* g) { OnPanStateUpdated(g); });
    _pan = pan;
    service.AddGesture(pan);
}

// The receivers are gathered once, here; a Movable added to the game later is not in the list.
// Without a game the list stays empty and updates reach nobody.
void PanController::Start() {
    _movables.clear();
    if (!GAME) return;
    std::vector<Movable*> found = GAME->GetComponentsInChildren<Movable>(false);
    _movables.assign(found.begin(), found.end());
}

void PanController::OnPanStateUpdated(GestureRecognizer* gesture) {
    PanGestureRecognizer* pan = _pan.get();
    // Screen pixels per reference pixel: on a screen 1344 high, against a reference of 2688, k is
    // 0.5 and a move of 10 pixels is reported as 20.
    const float k = static_cast<float>(Screen::height()) / REFERENCE_HEIGHT;
    for (const Ref<Movable>& ref : _movables) {
        Movable* m = ref.get();
        if (!m) continue;  // destroyed since the first frame
        switch (gesture->state()) {
            case GestureRecognizerState::Began:
                m->GesturePanDown();
                m->GesturePanDown(pan);
                break;
            case GestureRecognizerState::Executing: {
                float dx = pan->deltaX() / k, dy = pan->deltaY() / k;
                // The total distance is delivered before the deltas, and each plain overload
                // before the one taking the recogniser. A subclass overriding several of these
                // hooks gets several calls per update, so it should not apply the same movement in
                // more than one.
                m->GesturePanDistance(pan->distanceX() / k, pan->distanceY() / k);
                m->GesturePanDelta(dx, dy);
                m->GesturePanDelta(dx, dy, pan);
                m->GesturePanDeltaX(dx);
                m->GesturePanDeltaX(dx, pan);
                m->GesturePanDeltaY(dy);
                m->GesturePanDeltaY(dy, pan);
                break;
            }
            case GestureRecognizerState::Ended:
                m->GesturePanUp();
                m->GesturePanUp(pan);
                if (PLAYER) PLAYER->WatchForward();
                break;
            default:
                break;
        }
    }
}

void PanController::OnDestroy() {
    KVBehaviour::OnDestroy();
    // The recogniser's callback holds a bare this pointer, so it has to leave the service before
    // the controller is gone.
    if (_pan) GestureService::Current().RemoveGesture(_pan);
}
