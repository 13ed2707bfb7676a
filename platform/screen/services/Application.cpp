// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Application.h"

#include "platform/screen/services/DisplayOpening.h"
#include "platform/screen/services/MainThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <optional>

namespace platform {

int applicationMain(int argc, char** argv,
                    const std::function<std::shared_ptr<ApplicationDelegate>()>& loadInterface)
{
    // Without a display Qt would abort with a core dump; the program says so
    // in one line and exits with 1.
    std::optional<DisplayOpening> opening(std::in_place);
    QApplication application(argc, argv);
    opening.reset();
    QApplication::setApplicationName(QStringLiteral("Solmira"));
    // Lets the desktop match the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.solmira.Solmira"));
    // The window is painted on Qt's pool thread, where Qt's raster engine
    // draws without sharing spans out (render/PoolPainting.h), so the deck no
    // longer depends on this setting. Pictures drawn elsewhere (snapshots,
    // the record's label) are drawn on the caller's thread, and there Qt
    // hands every batch of a hundred or so spans to the pool and waits for
    // it: one thread wakes for each batch, where Qt's default of one per
    // core would wake several for drawing that small. The program starts no
    // other pool work of its own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Threads started while the interface loads may already ask the main
    // thread for work.
    attachMainThreadQueueToEventLoop();
    int result = 0;
    {
        std::shared_ptr<ApplicationDelegate> delegate = loadInterface();
        if (delegate)
            delegate->applicationDidFinishLaunching();
        result = application.exec();
        // The delegate owns the window, whose widget must go before the
        // application does.
    }
    // Requests still queued are not run: what they would act on is gone.
    detachMainThreadQueueFromEventLoop();
    return result;
}

void runMainLoopFor(double seconds)
{
    attachMainThreadQueueToEventLoop();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

}
