#include "engine/input/MouseTouch.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace engine {

glm::vec2 MouseTouchSource::ToScreen(glm::vec2 windowPoint, glm::vec2 windowSize) {
    const glm::vec2 size = glm::max(windowSize, glm::vec2(1.0f));
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const glm::vec2 inside = glm::clamp(windowPoint, glm::vec2(0.0f), size);
    return {inside.x / size.x * screen.x, (size.y - inside.y) / size.y * screen.y};
}

void MouseTouchSource::Press(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (_pressed) return;
    _pressed = true;
    Input::Touch().Down(FINGER, ToScreen(windowPoint, windowSize));
}

void MouseTouchSource::Move(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (!_pressed) return;
    Input::Touch().Move(FINGER, ToScreen(windowPoint, windowSize));
}

void MouseTouchSource::Release(glm::vec2 windowPoint, glm::vec2 windowSize) {
    if (!_pressed) return;
    _pressed = false;
    Input::Touch().Move(FINGER, ToScreen(windowPoint, windowSize));
    Input::Touch().Up(FINGER);
}

}  // namespace engine
