// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/WindowPlacement.h"

#include "platform/screen/services/SettingsFile.h"
#include "platform/screen/Window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <charconv>
#include <optional>

namespace platform {
namespace {

// While the window manager places a window that has just been shown, the
// moves and sizes are its own.
constexpr int settlingMilliseconds = 1500;
// A drag moves the window many times a second; it is saved once it rests.
constexpr int restingMilliseconds = 500;

// Gives a widget back its saved frame and full-screen state, then watches it and writes the user's
// changes to the settings. restore runs once, before the window is shown; after that a
// PlacementKeeper, driven by Qt events, compares the current Placement with the last one known and
// saves only on a difference. Changes within 1500 ms of the first show just replace that known
// placement, so they are not saved by themselves.
struct Placement {
    QRect normal;
    bool fullScreen { false };
    bool operator==(const Placement&) const = default;
};

const char* const keys[] = { "window/x", "window/y", "window/width", "window/height" };
const char* const fullScreenKey = "window/fullScreen";

std::optional<int> savedNumber(SettingsFile& settings, const char* key)
{
    const std::optional<std::string> text = settings.value(key);
    if (!text)
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // from_chars stops without an error at the first character it can't use, so the check of the
    // end is what refuses "120px"; a number too large for an int gives an error. Both count as
    // absent.
    if (error != std::errc() || end != text->data() + text->size()) {
        settings.rejectValue(key);
        return std::nullopt;
    }
    return number;
}

std::optional<bool> savedFlag(SettingsFile& settings, const char* key)
{
    const std::optional<std::string> text = settings.value(key);
    if (!text)
        return std::nullopt;
    if (*text == "true" || *text == "false")
        return *text == "true";
    settings.rejectValue(key);
    return std::nullopt;
}

// The window's frame as the user left it: out of full screen, its normal one.
Placement placementOf(const QWidget& widget)
{
    const QRect normal = widget.isFullScreen() ? widget.normalGeometry() : QRect(widget.pos(), widget.size());
    return { normal, widget.isFullScreen() };
}

// Tests the top-left corner alone, so a window that reaches past the screen's edge still gets its
// place back.
bool liesOnAScreen(QPoint topLeft)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(topLeft))
            return true;
    }
    return false;
}

// Size and position are restored independently, and each needs both of its numbers: a saved x
// without a y moves nothing.
void restore(QWidget& widget, SettingsFile& settings)
{
    const std::optional<int> x = savedNumber(settings, keys[0]);
    const std::optional<int> y = savedNumber(settings, keys[1]);
    const std::optional<int> width = savedNumber(settings, keys[2]);
    const std::optional<int> height = savedNumber(settings, keys[3]);
    if (width && height && *width > 0 && *height > 0)
        widget.resize(*width, *height);
    // A place on a screen that has since gone is left to the window manager.
    if (x && y && liesOnAScreen(QPoint(*x, *y)))
        widget.move(*x, *y);
    if (savedFlag(settings, fullScreenKey).value_or(false))
        widget.setWindowState(widget.windowState() | Qt::WindowFullScreen);
}

void save(const Placement& placement, SettingsFile& settings)
{
    // The order must match that of keys, as the loop pairs the two by index.
    const int values[] = { placement.normal.x(), placement.normal.y(), placement.normal.width(), placement.normal.height() };
    for (size_t index = 0; index < std::size(keys); ++index)
        settings.setValue(keys[index], std::to_string(values[index]));
    settings.setValue(fullScreenKey, placement.fullScreen ? "true" : "false");
}

// Follows the widget's placement and saves the user's changes of it.
class PlacementKeeper final : public QObject {
public:
    // The widget is the parent and deletes the keeper with itself; the settings are only
    // referenced and must outlive it.
    PlacementKeeper(QWidget& widget, SettingsFile& settings)
        : QObject(&widget)
        , m_widget(widget)
        , m_settings(settings)
    {
        m_resting.setSingleShot(true);
        m_resting.setInterval(restingMilliseconds);
        connect(&m_resting, &QTimer::timeout, this, [this] { saveIfChanged(); });
        // A quit within the resting time would otherwise lose the last change.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveIfChanged(); });
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Showing a hidden window again takes a new known placement but no second settling
            // time.
            if (!m_sinceShown.isValid())
                m_sinceShown.start();
            m_known = placementOf(m_widget);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            noteChange();
            break;
        case QEvent::Close:
            saveIfChanged();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void noteChange()
    {
        // Validity is tested first, because elapsed() means nothing on a timer that was not
        // started.
        if (!m_sinceShown.isValid() || m_sinceShown.elapsed() < settlingMilliseconds) {
            m_known = placementOf(m_widget);
            return;
        }
        // Starting a running timer begins its interval again: moves at 0, 200 and 400 ms lead to
        // one save at 900 ms.
        m_resting.start();
    }

    void saveIfChanged()
    {
        m_resting.stop();
        if (!m_sinceShown.isValid())
            return;
        const Placement now = placementOf(m_widget);
        // A window dragged away and back before it rests compares equal, and nothing is written.
        if (now == m_known)
            return;
        m_known = now;
        save(now, m_settings);
    }

    QWidget& m_widget;
    SettingsFile& m_settings;
    QTimer m_resting;
    QElapsedTimer m_sinceShown;
    Placement m_known;
};

}

void keepWindowPlacement(Window& window, SettingsFile& settings)
{
    QWidget& widget = *window.nativeWidget();
    restore(widget, settings);
    new PlacementKeeper(widget, settings);
}

}
