// SPDX-License-Identifier: GPL-3.0-or-later
// solmira_screenshot [--effects] PATH: renders the deck as the program shows
// it, with a demo record on the platter and the motor running, into a PNG
// picture; with --effects, the effects screen opened over it. It runs on
// Qt's offscreen platform unless told otherwise, so it needs no display and
// makes no sound.

#include "controls/TTStartButton.h"
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelViewController.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/Application.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Directories.h"
#include "platform/screen/services/ProcessHeap.h"
#include "platform/screen/Image.h"
#include "platform/screen/TabBar.h"
#include "platform/screen/services/Timer.h"
#include "platform/screen/Touch.h"
#include "platform/screen/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* demoRecord = "Solmira Demo - Breakbeat.wav";
// Long enough for the platter to come up to speed and the tone arm to move
// onto the record.
constexpr double playSeconds = 1.6;
// Long enough for a screen to slide in over the deck.
constexpr double slideSeconds = 0.6;

// The picture is written; the process ends at once, without unwinding the
// application around the motion thread, which runs to the end of the process.
[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    std::quick_exit(status);
}

void openTab(GyrelViewController& controller, int32_t tag)
{
    if (platform::TabBarItem* item = controller.outlets().tabBar->itemWithTag(tag))
        controller.outlets().tabBar->pickItem(*item);
}

void saveSnapshot(const GyrelInterface& interface, const std::string& output)
{
    std::shared_ptr<platform::Image> picture = interface.appDelegate->window()->snapshot(2);
    if (!picture || !picture->save(output)) {
        std::fprintf(stderr, "could not write %s\n", output.c_str());
        finish(1);
    }
    finish(0);
}

}

int main(int argc, char** argv)
{
    platform::allocateFromOneHeap();
    const bool effects = argc == 3 && std::strcmp(argv[1], "--effects") == 0;
    if (argc != 2 && !effects) {
        std::fprintf(stderr, "usage: %s [--effects] PATH.png\n", argv[0]);
        return 2;
    }
    const std::string output = argv[argc - 1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::AudioOutput::useNullSink();

    GyrelInterface interface;
    return platform::applicationMain(argc, argv, [&]() -> std::shared_ptr<platform::ApplicationDelegate> {
        // Only the shipped records; the user's music folder is left alone.
        platform::overrideDirectories("", platform::resourceDirectory());
        interface = loadGyrelInterface(TTSpeedHandler::create());
        platform::Timer::scheduled(0, [&] {
            interface.appDelegate->viewController()->choseMP3File(platform::resourceDirectory() + "/" + demoRecord);
            interface.startButton->touchesBegan(platform::TouchSet());
            platform::Timer::scheduled(playSeconds, [&] {
                if (!effects)
                    saveSnapshot(interface, output);
                openTab(*interface.appDelegate->viewController(), GyrelViewController::effectsTab);
                platform::Timer::scheduled(slideSeconds, [&] { saveSnapshot(interface, output); });
            });
        });
        return interface.appDelegate;
    });
}
