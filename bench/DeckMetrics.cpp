// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the deck as the program runs it, one phase per process:
//   DeckMetrics startup LAUNCH_NS  seconds from LAUNCH_NS (CLOCK_REALTIME,
//                                  taken just before the process was started)
//                                  until the deck is loaded, shown and drawn
//   DeckMetrics idle SECONDS [WxH] CPU share of one core while the deck is
//                                  shown with the motor off and no record
//   DeckMetrics loaded SECONDS [WxH]
//                                  the same with a demo record loaded and
//                                  the motor off
//   DeckMetrics playing SECONDS [WxH]
//                                  CPU share while a demo record plays, and
//                                  the peak resident memory of the process
//   DeckMetrics playing-long SECONDS [WxH]
//                                  the same with a record of four minutes,
//                                  as a DJ plays: the demo break over and
//                                  over, under the demo's name
//   DeckMetrics scratching-hour SECONDS [WxH]
//                                  a record of sixty minutes playing and
//                                  scratched back and forth, and the peak
//                                  resident memory of the process
//   DeckMetrics stall MILLISECONDS
//                                  the silence heard when the thread named
//                                  by SOLMIRA_BENCH_STALL_THREAD stops for
//                                  that long while a tone plays (on JACK:
//                                  see bench/DeckOnJack.h)
//   DeckMetrics angles PREFIX [WxH]
//                                  screenshots of the window with a demo
//                                  record on the deck, platter, record and
//                                  tone arm placed at three points of its
//                                  play, written to PREFIX-<n>.png
// The window is resized to W x H pixels first (960 x 640, its opening size,
// by default). Each prints "name value" lines: the whole process, then each
// thread apart and the sound path's threads together, then the repaints and
// what each cost. bench/deck-metrics runs them all, on the silent clock and
// on a private JACK server.

#include "audio/TTAudioPlayer.h"
#include "bench/DeckOnJack.h"
#include "controls/TTStartButton.h"
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelViewController.h"
#include "motion/MotionDisplay.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/ProcessHeap.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/Touch.h"
#include "platform/screen/Window.h"
#include "tests/support/ProcessCounters.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <sndfile.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* demoRecord = "Solmira Demo - Breakbeat.wav";
// Plays of the demo break in the long record: four minutes; and in the
// hour-long one.
constexpr int longRecordRepeats = 16;
constexpr int hourRecordRepeats = 240;

// The demo record played over and over into one file of the same name (the
// label reads the same), in a directory of this process's own that goes
// when the process ends. Over a record this long the tone arm creeps, as
// it does on a DJ's records, instead of swinging across in 15 seconds.
std::string writeLongRecord(int repeats = longRecordRepeats)
{
    static std::filesystem::path directory = std::filesystem::temp_directory_path() / ("solmira-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    at_quick_exit([] { std::filesystem::remove_all(directory); });
    const std::string path = (directory / demoRecord).string();
    SF_INFO format {};
    SNDFILE* demo = sf_open((std::string(SOLMIRA_BENCH_RESOURCE_DIR) + "/" + demoRecord).c_str(), SFM_READ, &format);
    if (!demo) {
        std::fprintf(stderr, "cannot read the demo record: %s\n", sf_strerror(nullptr));
        std::exit(1);
    }
    std::vector<short> frames(static_cast<size_t>(format.frames * format.channels));
    sf_readf_short(demo, frames.data(), format.frames);
    sf_close(demo);
    SNDFILE* record = sf_open(path.c_str(), SFM_WRITE, &format);
    if (!record) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    for (int i = 0; i < repeats; ++i)
        sf_writef_short(record, frames.data(), static_cast<sf_count_t>(frames.size() / format.channels));
    sf_close(record);
    return path;
}

// Time for the platter to come up to speed before the CPU is measured.
constexpr double settleSeconds = 1.5;

double clockSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double realtimeSeconds() { return clockSeconds(CLOCK_REALTIME); }
double monotonicSeconds() { return clockSeconds(CLOCK_MONOTONIC); }
double processorSeconds() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

std::set<long> threadIds()
{
    std::set<long> ids;
    for (const auto& [id, seconds] : testsupport::threadProcessorSeconds())
        ids.insert(id);
    return ids;
}

// The program's own threads carry names ("solmira-motion"); Qt's and the
// rest are told apart by when they started.
constexpr const char* ownThreadPrefix = "solmira-";
// The threads that play the sound: the device's callback, which renders,
// the output's own, the silent clock's, and the record's loading thread.
const std::set<std::string> soundPathRoles { "sound", "output", "clock", "loading" };

struct ThreadRoles {
    std::set<long> beforeInterface;
    std::set<long> beforeRecord;

    std::string roleOf(long id) const
    {
        if (id == getpid())
            return "main";
        std::string name = testsupport::threadName(id);
        if (name.rfind(ownThreadPrefix, 0) == 0)
            return name.substr(std::strlen(ownThreadPrefix));
        if (name.find("pooled") != std::string::npos)
            return "qt_pool";
        if (beforeInterface.count(id))
            return "qt_" + name;
        if (beforeRecord.count(id))
            return "motion";
        // The record's threads in the order they started: the player's
        // loading thread, the audio queue's, the sink's.
        int started = 1;
        for (long other : threadIds()) {
            started += other < id && !beforeRecord.count(other)
                && testsupport::threadName(other).find("pooled") == std::string::npos;
        }
        return "audio" + std::to_string(started);
    }
};

ThreadRoles roles;

// Times every repaint of the window: the whole process's processor time
// while Qt paints the views and hands the result to the display.
class RepaintTimer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside)
            return false;
        m_inside = true;
        double before = processorSeconds();
        static_cast<QObject*>(watched)->event(event);
        m_seconds += processorSeconds() - before;
        ++m_count;
        m_inside = false;
        return true;
    }

    void reset() { m_seconds = 0, m_count = 0; }
    int count() const { return m_count; }
    double seconds() const { return m_seconds; }

private:
    bool m_inside { false };
    int m_count { 0 };
    double m_seconds { 0 };
};

RepaintTimer repaints;

// The motion thread runs to the end of the process, so the process ends
// without unwinding the application around it.
[[noreturn]] void finish()
{
    std::fflush(stdout);
    std::quick_exit(0);
}

void printThreads(const std::map<long, double>& before, const std::map<long, double>& after, double wall)
{
    std::map<std::string, double> byRole;
    for (const auto& [id, seconds] : after) {
        auto earlier = before.find(id);
        double used = seconds - (earlier == before.end() ? 0 : earlier->second);
        byRole[roles.roleOf(id)] += used;
    }
    double soundPath = 0;
    for (const auto& [role, seconds] : byRole) {
        std::printf("thread_%s_percent %.3f\n", role.c_str(), seconds / wall * 100);
        soundPath += soundPathRoles.count(role) ? seconds : 0;
    }
    std::printf("cpu_sound_path_percent %.3f\n", soundPath / wall * 100);
}

void measureProcessor(const std::string& phase, double seconds)
{
    platform::Timer::scheduled(settleSeconds, [phase, seconds] {
        double startWall = monotonicSeconds();
        double startProcessor = processorSeconds();
        std::map<long, double> startThreads = testsupport::threadProcessorSeconds();
        repaints.reset();
        platform::Timer::scheduled(seconds, [phase, startWall, startProcessor, startThreads] {
            double wall = monotonicSeconds() - startWall;
            double share = (processorSeconds() - startProcessor) / wall;
            std::printf("cpu_%s_percent %.3f\n", phase.c_str(), share * 100);
            printThreads(startThreads, testsupport::threadProcessorSeconds(), wall);
            std::printf("repaints_per_second %.2f\n", repaints.count() / wall);
            if (repaints.count() > 0)
                std::printf("cpu_per_repaint_ms %.3f\n", repaints.seconds() / repaints.count() * 1000);
            if (phase == "playing" || phase == "scratching-hour")
                std::printf("peak_memory_mib %.1f\n", testsupport::statusKibibytes("VmHWM") / 1024);
            finish();
        });
    });
}

// The deck's turning views placed by hand, as the motion display would at
// these angles and play positions, and the real window drawn each time: what
// the display shows is read back from it, not painted apart.
void writeAngles(const GyrelInterface& interface, const std::string& prefix)
{
    struct Pose {
        float degrees;
        float filePosition;
    };
    const Pose poses[] = { { 0, 0 }, { 37.5f, 0.4f }, { 212.5f, 0.9f } };
    const GyrelViewController::Outlets& outlets = interface.appDelegate->viewController()->outlets();
    QWidget* widget = interface.appDelegate->window()->nativeWidget();
    // The display shows the window at its new size once it has said so.
    const bool shown = testsupport::waitUntil(
        [&] { return widget->windowHandle()->isExposed() && widget->windowHandle()->size() == widget->size(); },
        testsupport::kGenerousDeadline, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    if (!shown) {
        std::fprintf(stderr, "the display never showed the window at its size\n");
        std::exit(1);
    }
    int index = 0;
    for (const Pose& pose : poses) {
        outlets.turntableImage->setTransform(motion::rotationForDegrees(pose.degrees));
        outlets.vinylImage->setTransform(motion::rotationForDegrees(pose.degrees));
        outlets.pickupImage->setTransform(motion::pickupTransform(pose.filePosition));
        std::string path = prefix + "-" + std::to_string(++index) + ".png";
        widget->repaint();
        if (!widget->screen()->grabWindow(widget->winId()).save(QString::fromStdString(path)))
            std::fprintf(stderr, "could not write %s\n", path.c_str());
    }
    finish();
}

// Strokes back and forth, eight a second, with a fast pull forwards and one
// backwards now and then, and the record playing on at speed 1 between
// rounds: sent to the player as the scratch pad sends them.
void scratch(GyrelViewController& controller, int stroke)
{
    constexpr float speeds[] = { 1.5f, -1.5f, 1.5f, -1.5f, 1.5f, -1.5f, 4, -4, 2, -2, 0 };
    constexpr int strokes = sizeof speeds / sizeof *speeds;
    const int step = stroke % (strokes + 8);
    if (const std::shared_ptr<TTAudioPlayer>& player = controller.audioPlayer())
        player->setSpeed(step < strokes ? speeds[step] : 1);
    platform::Timer::scheduled(0.125, [&controller, stroke] { scratch(controller, stroke + 1); });
}

bool parseSize(const char* text, int& width, int& height)
{
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

}

int main(int argc, char** argv)
{
    platform::allocateFromOneHeap();
    int width = 960;
    int height = 640;
    if ((argc != 3 && argc != 4) || (argc == 4 && !parseSize(argv[3], width, height))) {
        std::fprintf(stderr, "usage: %s startup LAUNCH_NS | idle SECONDS [WxH] | loaded SECONDS [WxH] | playing SECONDS [WxH] | playing-long SECONDS [WxH] | scratching-hour SECONDS [WxH] | stall MILLISECONDS | angles PREFIX [WxH]\n", argv[0]);
        return 2;
    }
    const std::string phase = argv[1];
    const double argument = std::strtod(argv[2], nullptr);
    platform::AudioOutput::useNullSink();
    if (!deckjack::useJackWhenAsked())
        return 1;

    GyrelInterface interface;
    std::shared_ptr<TTSpeedHandler> speedHandler;
    return platform::applicationMain(argc, argv, [&]() -> std::shared_ptr<platform::ApplicationDelegate> {
        platform::overrideDirectories("", SOLMIRA_BENCH_RESOURCE_DIR);
        roles.beforeInterface = threadIds();
        speedHandler = TTSpeedHandler::create();
        interface = loadGyrelInterface(speedHandler);
        // Runs once launching has finished and the window is shown.
        platform::Timer::scheduled(0, [&, width, height] {
            if (phase == "startup") {
                // Drawing the whole window once is the deck's first frame.
                interface.appDelegate->window()->snapshot(2);
                std::printf("startup_seconds %.4f\n", realtimeSeconds() - argument * 1e-9);
                finish();
            }
            QWidget* widget = interface.appDelegate->window()->nativeWidget();
            widget->resize(width, height);
            widget->installEventFilter(&repaints);
            roles.beforeRecord = threadIds();
            if (phase == "angles") {
                interface.appDelegate->viewController()->choseMP3File(std::string(SOLMIRA_BENCH_RESOURCE_DIR) + "/" + demoRecord);
                // The motion display would put its own angles back.
                speedHandler->setDisplay(nullptr);
                writeAngles(interface, argv[2]);
            }
            if (phase == "playing" || phase == "loaded")
                interface.appDelegate->viewController()->choseMP3File(std::string(SOLMIRA_BENCH_RESOURCE_DIR) + "/" + demoRecord);
            if (phase == "playing-long")
                interface.appDelegate->viewController()->choseMP3File(writeLongRecord());
            if (phase == "scratching-hour")
                interface.appDelegate->viewController()->choseMP3File(writeLongRecord(hourRecordRepeats));
            if (phase == "stall") {
                interface.appDelegate->viewController()->choseMP3File(deckjack::writeToneRecord(20));
                interface.startButton->toggleMotor();
                const char* role = std::getenv("SOLMIRA_BENCH_STALL_THREAD");
                deckjack::measureStall(role ? role : "main", int(argument), finish);
                return;
            }
            if (phase == "playing" || phase == "playing-long" || phase == "scratching-hour")
                interface.startButton->toggleMotor();
            if (phase == "scratching-hour")
                scratch(*interface.appDelegate->viewController(), 0);
            measureProcessor(phase, argument);
        });
        return interface.appDelegate;
    });
}
