// SPDX-License-Identifier: GPL-3.0-or-later
// What a repaint of the playing deck costs, on the program's own window and
// pictures: the motion display turns the platter and the record a tick
// further (12.5 degrees at 45 rpm) and moves the tone arm, as it does every
// 60 ms, and the window repaints what changed, at the window's opening size
// and at 1920 x 1080. At that rate a repaint of t ms costs t / 60 of a core.
// The parts that turn are also measured alone.

#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelViewController.h"
#include "motion/MotionDisplay.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/ProcessHeap.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/Window.h"

#include <QApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr float degreesPerTick = 12.5f;
// The tone arm's step per tick on the 15-second demo record: a fast swing.
constexpr float playedPerTick = 0.004f;

// Counts the window's paints, so that a repaint can be waited for.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count { 0 };
};

enum Turning { platterOnly = 1, recordOnly = 2, armOnly = 4, everything = 7 };

struct Deck {
    explicit Deck(QSize size)
    {
        platform::overrideDirectories("", SOLMIRA_BENCH_RESOURCE_DIR);
        interface = loadGyrelInterface(speedHandler);
        interface.appDelegate->applicationDidFinishLaunching();
        controller().choseMP3File(std::string(SOLMIRA_BENCH_RESOURCE_DIR) + "/Solmira Demo - Breakbeat.wav");
        // The benchmark turns the pictures itself.
        speedHandler->setDisplay(nullptr);
        widget()->resize(size);
        while (!widget()->windowHandle() || !widget()->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        widget()->repaint();
        widget()->installEventFilter(&paints);
    }

    ~Deck()
    {
        controller().choseMP3File(std::nullopt);
    }

    // Lets the window repaint what changed, as the main loop does.
    void repaintChanged()
    {
        int before = paints.count;
        while (paints.count == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    GyrelViewController& controller() const { return *interface.appDelegate->viewController(); }
    QWidget* widget() const { return interface.appDelegate->window()->nativeWidget(); }

    void tick(int turning)
    {
        angle += degreesPerTick;
        played = played + playedPerTick > 1 ? 0 : played + playedPerTick;
        const GyrelViewController::Outlets& outlets = controller().outlets();
        if (turning & platterOnly)
            outlets.turntableImage->setTransform(motion::rotationForDegrees(angle));
        if (turning & recordOnly)
            outlets.vinylImage->setTransform(motion::rotationForDegrees(angle));
        if (turning & armOnly)
            outlets.pickupImage->setTransform(motion::pickupTransform(played));
    }

    std::shared_ptr<TTSpeedHandler> speedHandler = TTSpeedHandler::create();
    GyrelInterface interface;
    PaintCounter paints;
    float angle { 0 };
    float played { 0 };
};

// The whole process's processor time: Qt's raster engine may share the
// drawing out to its thread pool.
void BM_RepaintTurningDeck(benchmark::State& state)
{
    Deck deck(QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state) {
        deck.tick(static_cast<int>(state.range(2)));
        deck.repaintChanged();
    }
}

void turningArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "width", "height", "turning" });
    for (int turning : { everything, platterOnly, recordOnly, armOnly }) {
        benchmark->Args({ 960, 640, turning });
        benchmark->Args({ 1920, 1080, turning });
    }
}
BENCHMARK(BM_RepaintTurningDeck)->Apply(turningArguments)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole window drawn with nothing turning: what a full repaint costs
// (the window shown, resized or uncovered).
void BM_RepaintWholeDeck(benchmark::State& state)
{
    Deck deck(QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    for (auto _ : state) {
        deck.widget()->update();
        deck.repaintChanged();
    }
}
BENCHMARK(BM_RepaintWholeDeck)->Args({ 960, 640 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}

int main(int argc, char** argv)
{
    platform::allocateFromOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::AudioOutput::useNullSink();
    QApplication application(argc, argv);
    // As the program's application loop sets it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The motion thread runs to the end of the process.
    std::quick_exit(0);
}
