// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: the Qt widget that shows a Window, letterboxed in
// its orientation, and turns mouse and touch-screen input into its touches.

#include "platform/screen/Geometry.h"
#include "platform/screen/TouchTracker.h"

#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QPainter;
class QTouchEvent;

namespace platform {

class Window;

// From the window's portrait coordinates to the points of the screen as the
// user sees it in `orientation`.
QTransform orientationTransform(int orientation, Size portraitSize);
// The screen's size in points as the user sees it in `orientation`.
QSizeF orientedSize(int orientation, Size portraitSize);

class WindowWidget final : public QWidget {
public:
    explicit WindowWidget(Window& window);

    // From the window's portrait coordinates to this widget's logical pixels:
    // the orientation, then the largest scale that fits, centred.
    QTransform screenTransform() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintWindow(QPainter& painter) const;
    void handleTouchEvent(QTouchEvent& event);
    Point windowPoint(QPointF widgetPoint) const;

    Window& m_window;
    TouchTracker m_tracker { m_window };
    // The touch-screen finger being followed: the first one down.
    int m_followedPointId { -1 };
};

}
