#include "platform/screen/Application.h"

#include "platform/screen/DisplayOpening.h"
#include "platform/screen/MainThread.h"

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
    // Qt's raster engine hands every batch of a hundred or so spans of a fill
    // or picture to the global thread pool and waits for it. The playing
    // deck repaints only small areas (the turning label, the platter's mark,
    // the tone arm), each drawn in a few such batches, and waking a thread
    // per batch costs more than the drawing it shares out: measured on the
    // playing deck at 960 x 640, one pool thread takes 5.9 % of a core and
    // Qt's default of one per core 8.1 %. The program starts no pool work of
    // its own.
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
