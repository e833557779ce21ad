/*
 * Converts mouse input in window coordinates into events of one finger on the touch script,
 * tracking whether the button is held so that moves and releases without a press are ignored.
 */
#include "engine/input/MouseTouch.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace engine {

// Clamps to the window, then scales and flips y: (200, 150) in an 800 by 600 window becomes (400,
// 900) on a 1600 by 1200 screen. The minimum size of 1 avoids dividing by zero.
glm::vec2 MouseTouchSource::ToScreen(glm::vec2 windowPoint, glm::vec2 windowSize) {
    const glm::vec2 size = glm::max(windowSize, glm::vec2(1.0f));
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const glm::vec2 inside = glm::clamp(windowPoint, glm::vec2(0.0f), size);
    return {inside.x / size.x * screen.x, (size.y - inside.y) / size.y * screen.y};
}

void MouseTouchSource::Press(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (_pressed) return;
    _pressed = true;
    _last = ToScreen(windowPoint, windowSize);
    Input::Touch().Down(FINGER, _last);
}

void MouseTouchSource::Move(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (!_pressed) return;
    const glm::vec2 at = ToScreen(windowPoint, windowSize);
    if (at == _last) return;
    _last = at;
    Input::Touch().Move(FINGER, at);
}

void MouseTouchSource::Release(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (!_pressed) return;
    // A release away from the last motion moves the finger there first (one frame later it lifts).
    Move(windowPoint, windowSize);
    // Cleared only after Move, which ignores calls while nothing is pressed.
    _pressed = false;
    Input::Touch().Up(FINGER);
}

}  // namespace engine
