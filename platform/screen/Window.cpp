// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/Window.h"

#include "platform/screen/Image.h"
#include "platform/screen/render/ChangedArea.h"
#include "platform/screen/render/ViewPainter.h"
#include "platform/screen/WindowWidget.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The window opens at twice its point size, as the phone's screen showed it.
constexpr int openingScale = 2;

// Not owned; the destructor clears it, so keyWindow never returns a window that is gone.
Window* shownLast = nullptr;

// A screen smaller than the opening size (a small touch panel, a 1x laptop
// screen) gets the largest window of the same shape that fits it, so no
// control opens off screen. The offscreen platform's nominal screen is seen
// by nobody and keeps the opening size.
void fitToScreen(QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (!screen || QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return;
    const QSize available = screen->availableGeometry().size();
    const QSize size = widget.size();
    if (size.width() <= available.width() && size.height() <= available.height())
        return;
    // The tighter side decides: 960 x 640 with 800 x 480 available gives min(0.83, 0.75) = 0.75,
    // so 720 x 480.
    const double scale = std::min(double(available.width()) / size.width(), double(available.height()) / size.height());
    widget.resize(QSize(int(size.width() * scale), int(size.height() * scale)));
}

}

struct Window::Native {
    explicit Native(Window& window) : widget(window) { }
    WindowWidget widget;
};

Window::Window()
    : Window(Rect(0, 0, screenWidth, screenHeight))
{
}

Window::Window(Rect frame)
    : View(frame)
{
    // m_native is still null here; an invalidate that arrives this early returns at once.
    setWindow(this);
    m_native = std::make_unique<Native>(*this);
    QSizeF opening = orientedSize(m_orientation, bounds().size) * openingScale;
    m_native->widget.resize(opening.toSize());
}

Window::~Window()
{
    // Views taken down with the window must not reach the widget.
    setWindow(nullptr);
    // The widget refers back to this window, so it goes while the window's own members still
    // exist.
    m_native.reset();
    if (shownLast == this)
        shownLast = nullptr;
}

void Window::makeKeyAndVisible()
{
    shownLast = this;
    // Fitted before it is shown, so the window never appears at the larger size first.
    fitToScreen(m_native->widget);
    m_native->widget.show();
}

Window* Window::keyWindow()
{
    return shownLast;
}

void Window::setStatusBarOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4 || orientation == m_orientation)
        return;
    // Worked out before m_orientation changes. From 1 to 3, 320 x 480 becomes 480 x 320 and the
    // widget turns; from 3 to 4 the size stays and only the picture changes.
    bool turnsSideways = orientedSize(orientation, bounds().size) != orientedSize(m_orientation, bounds().size);
    m_orientation = orientation;
    QWidget& widget = m_native->widget;
    // Turning keeps the scale: the widget swaps its width and height.
    if (turnsSideways)
        widget.resize(widget.height(), widget.width());
    widget.update();
}

int Window::statusBarOrientation() const
{
    return m_orientation;
}

void Window::setFullScreen(bool fullScreen)
{
    QWidget& widget = m_native->widget;
    // Only the full-screen bit changes, so a maximised window is still maximised when it leaves
    // full screen.
    widget.setWindowState(fullScreen ? widget.windowState() | Qt::WindowFullScreen
                                     : widget.windowState() & ~Qt::WindowFullScreen);
}

bool Window::isFullScreen() const
{
    // Asked of the widget rather than remembered, because the window manager may switch it too.
    return m_native->widget.windowState() & Qt::WindowFullScreen;
}

QWidget* Window::nativeWidget() const
{
    return &m_native->widget;
}

Point Window::widgetPointFromWindowPoint(Point windowPoint) const
{
    // The transform turns, scales and then centres. In orientation 3 on a 960 x 640 widget, (20,
    // 100) becomes (100, 300) and then (200, 600).
    QPointF widgetPoint = m_native->widget.screenTransform().map(QPointF(windowPoint.x, windowPoint.y));
    return { static_cast<float>(widgetPoint.x()), static_cast<float>(widgetPoint.y()) };
}

Point Window::windowPointFromWidgetPoint(Point widgetPoint) const
{
    // A point on the letterbox maps to a place outside the window's bounds.
    QPointF windowPoint = m_native->widget.screenTransform().inverted().map(QPointF(widgetPoint.x, widgetPoint.y));
    return { static_cast<float>(windowPoint.x()), static_cast<float>(windowPoint.y()) };
}

float Window::devicePixelsPerPoint() const
{
    const WindowWidget& widget = m_native->widget;
    QTransform toWidget = widget.screenTransform();
    // The length of one point along x after mapping. In landscape m11 is 0 and m12 holds the
    // scale, so both are needed: (0, -2) gives 2, times a pixel ratio of 1.5 makes 3.
    return static_cast<float>(std::hypot(toWidget.m11(), toWidget.m12()) * widget.devicePixelRatioF());
}

std::shared_ptr<Image> Window::snapshot(float scale) const
{
    QSizeF screen = orientedSize(m_orientation, bounds().size);
    QImage pixels((screen * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary pixels, and paintPlacedView leaves alone what no view covers.
    pixels.fill(Qt::black);
    QPainter painter(&pixels);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Built without the widget's transform, so the picture has no letterbox and doesn't depend on
    // the window's present size.
    painter.setTransform(orientationTransform(m_orientation, bounds().size) * QTransform::fromScale(scale, scale));
    paintPlacedView(painter, *this);
    painter.end();
    return std::make_shared<Image>(pixels, scale);
}

void Window::invalidate(const View& view)
{
    // There is no widget while the window is being built or taken down, and a hidden one is
    // painted in full when shown.
    if (!m_native || !m_native->widget.isVisible())
        return;
    m_native->widget.update(changedAreaOnDevice(view, *this, m_native->widget.screenTransform()));
}

}
