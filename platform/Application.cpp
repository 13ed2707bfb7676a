#include "platform/Application.h"

#include "platform/MainThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace platform {

int applicationMain(int argc, char** argv,
                    const std::function<std::shared_ptr<ApplicationDelegate>()>& loadInterface)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Solmira"));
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
