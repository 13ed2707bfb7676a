// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/GyrelViewController.h"
#include "deck/OutputLossAlert.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/services/Application.h"
#include "platform/screen/services/CommandLine.h"
#include "platform/screen/services/ProcessHeap.h"
#include "platform/screen/services/SettingsFile.h"
#include "transfer/TTFileTransfer.h"
#include "transfer/UploadLeftovers.h"

#include <memory>

int main(int argc, char** argv)
{
    // Before anything starts a thread (listing the outputs may).
    platform::allocateFromOneHeap();
    upload_leftovers::removeOnExit();
    platform::CommandLineResult commandLine = platform::parseCommandLine(argc, argv);
    if (!commandLine.run)
        return commandLine.exitCode;
    if (commandLine.options.listOutputs)
        return platform::listOutputs(platform::AudioOutput::deviceNames());
    // Only an output named on the command line is refused: a saved one that
    // is gone plays without sound, and the settings screen says so.
    if (!commandLine.options.output.empty() && !platform::AudioOutput::hasDevice(commandLine.options.output))
        return platform::refuseOutput(commandLine.options.output, platform::AudioOutput::deviceNames());
    // Read only once the program is to run: --help needs no settings, nor a
    // warning about damaged ones.
    auto settings = std::make_unique<platform::SettingsFile>(platform::SettingsFile::standardPath());
    commandLine = platform::parseCommandLine(argc, argv, settings.get());
    if (!commandLine.run)
        return commandLine.exitCode;
    platform::setProgramSettings(std::move(settings));
    const platform::CommandLineOptions& options = commandLine.options;
    platform::AudioOutput::useDeviceSink(options.output);
    alertWhenTheOutputIsLost();
    platform::AudioOutput::useLowLatency(options.latency == platform::LatencyMode::low);
    GyrelViewController::setResampler(options.resampler);
    TTFileTransfer::setTransferAddress(commandLine.options.transferAddress);

    // The platform's loop loads the interface description (which makes the
    // one speed handler and starts its motion thread) and runs until the
    // window closes.
    return platform::applicationMain(argc, argv, [scratch = options.scratch]() -> std::shared_ptr<platform::ApplicationDelegate> {
        std::shared_ptr<GyrelAppDelegate> appDelegate = loadGyrelInterface(TTSpeedHandler::create()).appDelegate;
        appDelegate->viewController()->setScratchMode(scratch);
        return appDelegate;
    });
}
