// SPDX-License-Identifier: GPL-3.0-or-later
// The application loop makes its own QApplication, so this test runs in a
// process of its own without the shared test main.

#include "platform/screen/services/Application.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/Window.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace platform;

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// What the delegate saw; kept outside it, as the delegate and its window go
// with the application.
struct Seen {
    QSize windowSize;
    int paints = 0;
    bool requestFromLoadingRan = false;
};

// Opens the empty landscape window, looks at it shortly after, and closes it,
// which ends the loop.
class ClosingDelegate : public ApplicationDelegate {
public:
    explicit ClosingDelegate(Seen& seen) : seen(seen) { }

    void applicationDidFinishLaunching() override
    {
        window = std::make_unique<Window>();
        window->setStatusBarOrientation(3);
        window->nativeWidget()->installEventFilter(&counter);
        window->makeKeyAndVisible();
        Timer::scheduled(0.2, [this] {
            seen.windowSize = window->nativeWidget()->size();
            seen.paints = counter.paints;
            window->nativeWidget()->close();
        });
    }

    Seen& seen;
    PaintCounter counter;
    std::unique_ptr<Window> window;
};

}

TEST(Application, OpensTheLandscapeWindowAndReturnsWhenItCloses)
{
    char name[] = "application-test";
    char* argv[] = { name, nullptr };
    Seen seen;
    std::weak_ptr<ClosingDelegate> watched;
    int result = applicationMain(1, argv, [&] {
        auto delegate = std::make_shared<ClosingDelegate>(seen);
        watched = delegate;
        // A thread started while the interface loads may ask for work at once.
        std::thread([&seen] { performOnMainThread([&seen] { seen.requestFromLoadingRan = true; }); }).join();
        return delegate;
    });
    EXPECT_EQ(0, result);
    EXPECT_TRUE(watched.expired()) << "the delegate and its window go before the application";
    EXPECT_EQ(QSize(960, 640), seen.windowSize);
    EXPECT_GE(seen.paints, 1) << "drawn soon after start";
    EXPECT_TRUE(seen.requestFromLoadingRan);
}
