/*
 * Checks how mouse events in window coordinates turn into a single touch in screen pixels. Press,
 * Move and Release queue what happened, and the next frame makes it visible through Input, so each
 * check follows a Frame call.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/input/MouseTouch.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using MouseTouchTest = kvtest::EngineTest;

// The window counts from its top-left corner; the touch screen from the bottom-left, in its own
// pixels, whatever the window's size.
TEST_F(MouseTouchTest, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    // The screen is twice the window's size in the cases below, so points are scaled by 2 and y is
    // flipped: (250, 250) becomes x = 500 and y = 2000 - 500 = 1500. The last case lies outside
    // the window and is clamped to the corner (0, 0).
    Screen::SetResolution(1000, 2000);
    struct Case {
        glm::vec2 window, size, screen;
    };
    for (const Case& c : {Case{{0, 0}, {500, 1000}, {0, 2000}}, Case{{500, 1000}, {500, 1000}, {1000, 0}},
                          Case{{250, 250}, {500, 1000}, {500, 1500}}, Case{{-20, 1200}, {500, 1000}, {0, 0}}}) {
        const glm::vec2 p = MouseTouchSource::ToScreen(c.window, c.size);
        EXPECT_FLOAT_EQ(p.x, c.screen.x);
        EXPECT_FLOAT_EQ(p.y, c.screen.y);
    }
}

TEST_F(MouseTouchTest, PressDragAndReleaseAreOneTouch) {
    Screen::SetResolution(1000, 2000);
    const glm::vec2 size(500, 1000);
    MouseTouchSource mouse;
    mouse.Move({100, 100}, size);  // no button held: no touch
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    mouse.Press({100, 500}, size);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(200, 1000));

    mouse.Move({150, 500}, size);
    // Both moves fall into one frame and merge: the touch goes from (200, 1000) to (400, 1100),
    // hence a delta of (200, 100).
    mouse.Move({200, 450}, size);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(200, 100));

    mouse.Release({200, 450}, size);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(mouse.pressed());
    // The ended touch stays readable for one frame and is gone in the next.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
