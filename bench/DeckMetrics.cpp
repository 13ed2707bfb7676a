// Measures the deck as the program runs it, one phase per process:
//   DeckMetrics startup LAUNCH_NS  seconds from LAUNCH_NS (CLOCK_REALTIME,
//                                  taken just before the process was started)
//                                  until the deck is loaded, shown and drawn
//   DeckMetrics idle SECONDS       CPU share of one core while the deck is
//                                  shown with the motor off and no record,
//                                  and the peak resident memory after start
//   DeckMetrics loaded SECONDS     the same with a demo record loaded and
//                                  the motor off
//   DeckMetrics playing SECONDS    CPU share while a demo record plays, and
//                                  the peak resident memory of the process
// Each prints "name value" lines. bench/deck-metrics runs them all.

#include "controls/TTStartButton.h"
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/Application.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Directories.h"
#include "platform/screen/Image.h"
#include "platform/screen/Timer.h"
#include "platform/screen/Window.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr const char* demoRecord = "Solmira Demo - Breakbeat.wav";
// Time for the platter to come up to speed before the CPU is measured.
constexpr double settleSeconds = 1.5;

double realtimeSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// VmHWM: the most memory the process has had resident, in MiB.
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    }
    return -1;
}

// The motion thread runs to the end of the process, so the process ends
// without unwinding the application around it.
[[noreturn]] void finish()
{
    std::fflush(stdout);
    std::quick_exit(0);
}

void measureProcessor(const char* name, double seconds)
{
    platform::Timer::scheduled(settleSeconds, [name, seconds] {
        double startWall = monotonicSeconds();
        double startProcessor = processorSeconds();
        platform::Timer::scheduled(seconds, [name, startWall, startProcessor] {
            double share = (processorSeconds() - startProcessor) / (monotonicSeconds() - startWall);
            std::printf("%s %.3f\n", name, share * 100);
            std::printf("peak_memory_mib %.1f\n", peakResidentMiB());
            finish();
        });
    });
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s startup LAUNCH_NS | idle SECONDS | loaded SECONDS | playing SECONDS\n", argv[0]);
        return 2;
    }
    const std::string phase = argv[1];
    const double argument = std::strtod(argv[2], nullptr);
    platform::AudioOutput::useNullSink();

    GyrelInterface interface;
    return platform::applicationMain(argc, argv, [&]() -> std::shared_ptr<platform::ApplicationDelegate> {
        platform::overrideDirectories("", SOLMIRA_BENCH_RESOURCE_DIR);
        interface = loadGyrelInterface(TTSpeedHandler::create());
        // Runs once launching has finished and the window is shown.
        platform::Timer::scheduled(0, [&] {
            if (phase == "startup") {
                // Drawing the whole window once is the deck's first frame.
                interface.appDelegate->window()->snapshot(2);
                std::printf("startup_seconds %.4f\n", realtimeSeconds() - argument * 1e-9);
                finish();
            }
            if (phase == "playing" || phase == "loaded")
                interface.appDelegate->viewController()->choseMP3File(std::string(SOLMIRA_BENCH_RESOURCE_DIR) + "/" + demoRecord);
            if (phase == "playing") {
                interface.startButton->toggleMotor();
                measureProcessor("cpu_playing_percent", argument);
            } else if (phase == "loaded") {
                measureProcessor("cpu_loaded_percent", argument);
            } else {
                measureProcessor("cpu_idle_percent", argument);
            }
        });
        return interface.appDelegate;
    });
}
