// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/DoubleTap.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace platform {

// Converts Qt's double-click interval from milliseconds to seconds, or gives 0.4 when there is no
// application object.
double doubleTapInterval()
{
    constexpr int fallbackMilliseconds = 400;
    int milliseconds = qGuiApp ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : fallbackMilliseconds;
    return milliseconds / 1000.0;
}

}
