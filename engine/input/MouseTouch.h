#pragma once

#include <glm/glm.hpp>

namespace engine {

/// The desktop mouse as the touch screen: the left button is one finger. Window coordinates (pixels,
/// origin top-left, y down, in a window of the given size) become screen pixels (origin bottom-left)
/// and are queued on the touch script, so the game sees them exactly as a finger on a phone.
class MouseTouchSource {
public:
    /// The finger the mouse plays (the first finger, as a phone gives a single touch).
    static constexpr int FINGER = 0;

    void Press(glm::vec2 windowPoint, glm::vec2 windowSize);
    /// Moves the finger while the button is held; ignored otherwise.
    void Move(glm::vec2 windowPoint, glm::vec2 windowSize);
    void Release(glm::vec2 windowPoint, glm::vec2 windowSize);
    bool pressed() const { return _pressed; }

    /// A window point in screen pixels of the engine's current screen size.
    static glm::vec2 ToScreen(glm::vec2 windowPoint, glm::vec2 windowSize);

private:
    bool _pressed = false;
    glm::vec2 _last{0.0f, 0.0f};
};

}  // namespace engine
