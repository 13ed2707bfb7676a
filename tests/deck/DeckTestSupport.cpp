// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/deck/DeckTestSupport.h"

#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/Window.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cmath>

using platform::Point;

// Builds the real deck for tests and turns their screen points into Qt mouse input. A Deck needs
// the application object first, then the directories, then the interface that is loaded from them;
// taking it down runs the other way. Points given in landscape are turned to portrait, mapped by
// the window to its widget and rounded to a pixel before QTest delivers them. StampedMouse skips
// that path and sends events with chosen times directly to the widget.
void Deck::ensureApplication()
{
    // Static, because QApplication keeps referring to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "deck-tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

void Deck::settle(double seconds)
{
    // Requests queued while the loop ran are carried out afterwards, so even settle(0) handles
    // what is waiting.
    platform::runMainLoopFor(seconds);
    platform::runPendingMainThreadRequests();
}

std::vector<int16_t> withoutSilentFrames(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> sound;
    sound.reserve(samples.size());
    // Steps frame by frame: { 0, 0, 5, 0, 0, 0 } becomes { 5, 0 }. A frame with one silent channel
    // is kept whole, so left and right stay aligned. An odd last sample is dropped and empty input
    // gives an empty result.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (samples[i] != 0 || samples[i + 1] != 0) {
            sound.push_back(samples[i]);
            sound.push_back(samples[i + 1]);
        }
    }
    return sound;
}

bool Deck::waitUntil(const std::function<bool()>& condition, double seconds)
{
    return testsupport::waitUntil(condition, std::chrono::duration<double>(seconds), [] { settle(0.02); });
}

Deck::Deck(std::shared_ptr<TTSpeedHandler> speedHandler)
    : m_speedHandler(std::move(speedHandler))
{
    ensureApplication();
    // Must come before the interface is loaded, so that loading and launching already see the
    // temporary music folder.
    platform::overrideDirectories(m_music.path().string(), SOLMIRA_TEST_RESOURCE_DIR);
    m_interface = loadGyrelInterface(m_speedHandler);
    m_interface.appDelegate->applicationDidFinishLaunching();
    settle();
}

Deck::~Deck()
{
    // Lets go of the interface while the music folder still exists, as members are destroyed after
    // this body, and then runs the requests its release may have queued.
    m_interface = {};
    settle(0);
    platform::overrideDirectories("", SOLMIRA_TEST_RESOURCE_DIR);
}

GyrelViewController& Deck::controller()
{
    return *m_interface.appDelegate->viewController();
}

platform::Window& Deck::window()
{
    return *m_interface.appDelegate->window();
}

Point Deck::landscapeFromPortrait(Point portrait)
{
    // On the 320 point wide portrait screen (160, 214) becomes (214, 160), and the function below
    // turns that back into (160, 214).
    return { portrait.y, platform::Window::screenWidth - portrait.x };
}

Point Deck::portraitFromLandscape(Point landscape)
{
    return { platform::Window::screenWidth - landscape.y, landscape.x };
}

Point Deck::landscapeCenterOf(const platform::View& view) const
{
    // Half the size is the centre for bounds that start at (0, 0). Converting to a null view gives
    // window coordinates, which are portrait.
    Point center { view.bounds().width() / 2, view.bounds().height() / 2 };
    return landscapeFromPortrait(view.convertPointToView(center, nullptr));
}

namespace {

QPoint widgetPixel(const platform::Window& window, Point landscape)
{
    Point widget = window.widgetPointFromWindowPoint(Deck::portraitFromLandscape(landscape));
    // Rounds to the nearest pixel; a plain cast would shift points towards zero.
    return { static_cast<int>(std::lround(widget.x)), static_cast<int>(std::lround(widget.y)) };
}

}

void Deck::press(Point landscape)
{
    QTest::mousePress(window().nativeWidget(), Qt::LeftButton, {}, widgetPixel(window(), landscape));
}

void Deck::moveTo(Point landscape)
{
    // One move a display frame apart, as a touch screen reports them.
    QTest::mouseMove(window().nativeWidget(), widgetPixel(window(), landscape), 17);
}

void Deck::release(Point landscape)
{
    QTest::mouseRelease(window().nativeWidget(), Qt::LeftButton, {}, widgetPixel(window(), landscape));
}

void Deck::tap(Point landscape)
{
    press(landscape);
    release(landscape);
}

void StampedMouse::press(Point portrait, double seconds)
{
    send(Kind::press, portrait, seconds);
}

void StampedMouse::move(Point portrait, double seconds)
{
    send(Kind::move, portrait, seconds);
}

void StampedMouse::release(Point portrait, double seconds)
{
    send(Kind::release, portrait, seconds);
}

void StampedMouse::send(Kind kind, Point portrait, double seconds)
{
    const QEvent::Type type = kind == Kind::press ? QEvent::MouseButtonPress
        : kind == Kind::move                       ? QEvent::MouseMove
                                                   : QEvent::MouseButtonRelease;
    Point widget = m_window.widgetPointFromWindowPoint(portrait);
    QPointF local(widget.x, widget.y);
    QWidget* native = m_window.nativeWidget();
    // Qt wants the buttons held after the event here and the button that caused it in the next
    // line. A move therefore has the left button held but none as its cause, and a release the
    // reverse.
    Qt::MouseButtons buttons = kind == Kind::release ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButton button = kind == Kind::move ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, native->mapToGlobal(local), button, buttons, {}, QPointingDevice::primaryPointingDevice());
    // Qt's time stamps are whole milliseconds, so 1/60 s becomes 17. The time must not be
    // negative, as the type is unsigned.
    event.setTimestamp(static_cast<quint64>(std::llround(seconds * 1000)));
    // Delivered before the call returns, which is why the event can live on the stack and no timer
    // runs in between.
    QApplication::sendEvent(native, &event);
}
