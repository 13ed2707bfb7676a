// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/View.h"

#include <memory>

class QWidget;

namespace platform {

class Image;
class KeyResponder;

// The application's one window: the root view of the screen, 320 x 480
// points in portrait coordinates. Once the status-bar orientation is 3 it is
// shown in landscape, 480 x 320 points on screen, with portrait +x pointing up
// and +y to the right: window point (X, Y) = (y, 320 - x). It opens at twice
// the point size (960 x 640 pixels in landscape) and keeps its aspect ratio
// when resized.
//
// Mouse (left button press, drag, release) and touch-screen fingers become
// Touches delivered to the topmost view under them that accepts touches; a
// touch's later phases go to the view that took its first one.
class Window : public View {
public:
    static constexpr float screenWidth = 320;
    static constexpr float screenHeight = 480;

    Window();
    explicit Window(Rect frame);
    ~Window() override;

    // Shows the window on the screen and makes it the key window.
    void makeKeyAndVisible();
    // The window shown last by makeKeyAndVisible, or null.
    static Window* keyWindow();

    // The status-bar orientation of the phone it was designed for: 1 portrait,
    // 3 landscape (the deck's), 4 landscape the other way round.
    void setStatusBarOrientation(int orientation);
    int statusBarOrientation() const;

    // Whether the window fills its screen, with no frame: a desktop's full
    // screen, which the window manager may also switch.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;

    // Where the window's key presses go; not owned. Null: nowhere.
    void setKeyResponder(KeyResponder* responder) { m_keyResponder = responder; }
    KeyResponder* keyResponder() const { return m_keyResponder; }

    // The Qt widget that shows the window, for tests that drive it with
    // synthetic input and for screenshots.
    QWidget* nativeWidget() const;
    // Maps between the portrait coordinates of the window and the widget's
    // logical pixel coordinates (as synthetic mouse events use them).
    Point widgetPointFromWindowPoint(Point windowPoint) const;
    Point windowPointFromWidgetPoint(Point widgetPoint) const;
    // How many of the screen's device pixels a point of the window's
    // coordinates spans at the window's present size.
    float devicePixelsPerPoint() const;

    // Draws everything now (as the screen shows it) into a picture of the
    // landscape screen, at `scale` pixels per point.
    std::shared_ptr<Image> snapshot(float scale = 2) const;

    // Called by views whose look changed; repaints at the next frame.
    void invalidate(const View& view);

private:
    struct Native;
    std::unique_ptr<Native> m_native;
    int m_orientation { 1 };
    KeyResponder* m_keyResponder { nullptr };
};

}
