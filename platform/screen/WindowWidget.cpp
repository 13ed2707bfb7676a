// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/WindowWidget.h"

#include "platform/screen/Alert.h"
#include "platform/screen/Image.h"
#include "platform/screen/KeyResponder.h"
#include "platform/screen/render/PoolPainting.h"
#include "platform/screen/render/ViewPainter.h"
#include "platform/screen/Window.h"

#include <QIcon>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {
namespace {

bool isLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

// Seconds from the event's own time stamp, which tells when the input
// happened rather than when it was handled. Events made by hand may carry
// none; those get the time now.
double timestampInSeconds(const QInputEvent& event)
{
    if (event.timestamp() != 0)
        return static_cast<double>(event.timestamp()) / 1000.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isTouchScreen(const QInputDevice* device)
{
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

// A mouse event that stands for a touch-screen finger: the finger itself
// already arrives as a touch.
bool comesFromTouchScreen(const QMouseEvent& event)
{
    return event.source() != Qt::MouseEventNotSynthesized || isTouchScreen(event.pointingDevice());
}

// The program's key for a press, if it has a shortcut on it. Shift and the
// keypad are allowed (3 on the keypad is 3); with Control, Alt or Meta the
// press is the desktop's.
std::optional<Key> programKey(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Space: return Key::space;
    case Qt::Key_0: return Key::digit0;
    case Qt::Key_3: return Key::digit3;
    case Qt::Key_4: return Key::digit4;
    case Qt::Key_R: return Key::letterR;
    case Qt::Key_Up: return Key::up;
    case Qt::Key_Down: return Key::down;
    case Qt::Key_F1: return Key::f1;
    case Qt::Key_F2: return Key::f2;
    case Qt::Key_F3: return Key::f3;
    case Qt::Key_F4: return Key::f4;
    case Qt::Key_F5: return Key::f5;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::enter;
    case Qt::Key_Escape: return Key::escape;
    default: return std::nullopt;
    }
}

// Control+Q quits, as desktop programs do; Shift or the keypad make no
// difference.
bool isQuitKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return event.key() == Qt::Key_Q && held == Qt::ControlModifier;
}

// The alert in front, if one is shown: it takes the keyboard while it is up.
Alert* frontAlert(const Window& window)
{
    const auto& views = window.subviews();
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        if (auto* alert = dynamic_cast<Alert*>(view->get()))
            return alert;
    }
    return nullptr;
}

}

QTransform orientationTransform(int orientation, Size portraitSize)
{
    switch (orientation) {
    case 2: // upside down
        return QTransform(-1, 0, 0, -1, portraitSize.width, portraitSize.height);
    case 3: // (X, Y) = (y, width - x): portrait +x points up
        return QTransform(0, -1, 1, 0, 0, portraitSize.width);
    case 4: // (X, Y) = (height - y, x): portrait +x points down
        return QTransform(0, 1, -1, 0, portraitSize.height, 0);
    default:
        return QTransform();
    }
}

QSizeF orientedSize(int orientation, Size portraitSize)
{
    if (isLandscape(orientation))
        return QSizeF(portraitSize.height, portraitSize.width);
    return QSizeF(portraitSize.width, portraitSize.height);
}

WindowWidget::WindowWidget(Window& window)
    : m_window(window)
{
    setWindowTitle(QStringLiteral("Solmira"));
    // What the title bar and the task switcher show for the program.
    if (std::shared_ptr<Image> icon = Image::named("solmira_icon", "png"))
        setWindowIcon(QIcon(QPixmap::fromImage(icon->pixels())));
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The shortcuts reach the window whenever it is the active one.
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted each time (the letterbox in black), so Qt need
    // not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
}

QTransform WindowWidget::screenTransform() const
{
    Size portrait = m_window.bounds().size;
    QSizeF screen = orientedSize(m_window.statusBarOrientation(), portrait);
    qreal scale = std::min(width() / screen.width(), height() / screen.height());
    qreal left = (width() - screen.width() * scale) / 2;
    qreal top = (height() - screen.height() * scale) / 2;
    return orientationTransform(m_window.statusBarOrientation(), portrait)
        * QTransform::fromScale(scale, scale) * QTransform::fromTranslate(left, top);
}

Point WindowWidget::windowPoint(QPointF widgetPoint) const
{
    QPointF inWindow = screenTransform().inverted().map(widgetPoint);
    return { static_cast<float>(inWindow.x()), static_cast<float>(inWindow.y()) };
}

void WindowWidget::paintEvent(QPaintEvent*)
{
    // Painted into an image (Qt's raster backing store, on X11, Wayland and
    // off screen), the window is drawn on Qt's pool thread. A grab of the
    // widget paints a pixmap, which only this thread may draw on.
    QPoint offset;
    QPaintDevice* target = redirected(&offset);
    if (target && target->devType() == QInternal::Image && offset.isNull()) {
        paintOnPoolThread(static_cast<QImage&>(*target), [this](QPainter& painter) { paintWindow(painter); });
        return;
    }
    QPainter painter(this);
    paintWindow(painter);
}

void WindowWidget::paintWindow(QPainter& painter) const
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(screenTransform());
    // The letterbox, and whatever the window's views leave uncovered, is black.
    paintPlacedViewOver(painter, m_window, Qt::black);
}

void WindowWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || comesFromTouchScreen(*event))
        return;
    // A press while the mouse is down means the release went elsewhere.
    if (m_tracker.isTracking(TouchTracker::Source::Mouse))
        m_tracker.cancel();
    m_tracker.begin(TouchTracker::Source::Mouse, windowPoint(event->position()), timestampInSeconds(*event));
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || comesFromTouchScreen(*event)
        || !m_tracker.isTracking(TouchTracker::Source::Mouse))
        return;
    m_tracker.move(windowPoint(event->position()), timestampInSeconds(*event));
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || comesFromTouchScreen(*event)
        || !m_tracker.isTracking(TouchTracker::Source::Mouse))
        return;
    m_tracker.end(windowPoint(event->position()), timestampInSeconds(*event));
}

void WindowWidget::wheelEvent(QWheelEvent* event)
{
    // A touchpad says how far, in pixels; a wheel says how many notches
    // (120 each), each worth a few lines of text.
    constexpr qreal pointsPerNotch = 48;
    QPointF screenPoints = event->pixelDelta().isNull()
        ? QPointF(event->angleDelta()) / 120 * pointsPerNotch
        : QPointF(event->pixelDelta()) / screenTransform().map(QLineF(0, 0, 1, 0)).length();
    Point inRoot = m_window.transformToSuperview().inverted().apply(windowPoint(event->position()));
    for (View* view = m_window.hitTest(inRoot); view; view = view->superview()) {
        if (view->scrollWheel({ static_cast<float>(screenPoints.x()), static_cast<float>(screenPoints.y()) })) {
            event->accept();
            return;
        }
    }
    event->ignore();
}

void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    if (isQuitKey(*event)) {
        event->accept();
        // Closing the window is how the program ends, whichever way the
        // person asks: the sound fades and the output closes as it does
        // for the window's close button.
        close();
        return;
    }
    std::optional<Key> key = programKey(*event);
    if (Alert* alert = key ? frontAlert(m_window) : nullptr) {
        event->accept();
        alert->keyPressed(*key, event->isAutoRepeat());
        return;
    }
    KeyResponder* responder = m_window.keyResponder();
    if (!key || !responder) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    responder->keyPressed(*key, event->isAutoRepeat());
}

void WindowWidget::handleTouchEvent(QTouchEvent& event)
{
    double timestamp = timestampInSeconds(event);
    for (const QEventPoint& point : event.points()) {
        if (m_tracker.isTracking(TouchTracker::Source::TouchScreen)) {
            if (point.id() != m_followedPointId)
                continue;
            if (point.state() == QEventPoint::State::Released)
                m_tracker.end(windowPoint(point.position()), timestamp);
            else if (point.state() == QEventPoint::State::Updated)
                m_tracker.move(windowPoint(point.position()), timestamp);
        } else if (!m_tracker.isTracking() && point.state() == QEventPoint::State::Pressed) {
            m_followedPointId = point.id();
            m_tracker.begin(TouchTracker::Source::TouchScreen, windowPoint(point.position()), timestamp);
        }
    }
}

bool WindowWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto& touchEvent = static_cast<QTouchEvent&>(*event);
        // Touch pads and the like move the pointer instead.
        if (!isTouchScreen(touchEvent.device()))
            return QWidget::event(event);
        handleTouchEvent(touchEvent);
        // Accepted, so Qt makes no mouse events of it as well.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        m_tracker.cancel();
        event->accept();
        return true;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The window no longer gets the rest of the sequence.
        m_tracker.cancel();
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

}
