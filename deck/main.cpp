// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelAppDelegate.h"
#include "deck/GyrelInterface.h"
#include "deck/OutputLossAlert.h"
#include "motion/TTSpeedHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/screen/Application.h"
#include "platform/screen/CommandLine.h"
#include "transfer/TTFileTransfer.h"

int main(int argc, char** argv)
{
    const platform::CommandLineResult commandLine = platform::parseCommandLine(argc, argv);
    if (!commandLine.run)
        return commandLine.exitCode;
    const platform::CommandLineOptions& options = commandLine.options;
    if (options.listOutputs)
        return platform::listOutputs(platform::AudioOutput::deviceNames());
    if (!options.output.empty() && !platform::AudioOutput::hasDevice(options.output))
        return platform::refuseOutput(options.output, platform::AudioOutput::deviceNames());
    platform::AudioOutput::useDeviceSink(options.output);
    alertWhenTheOutputIsLost();
    platform::AudioOutput::useLowLatency(options.latency == platform::LatencyMode::low);
    TTFileTransfer::setTransferAddress(commandLine.options.transferAddress);

    // The platform's loop loads the interface description (which makes the
    // one speed handler and starts its motion thread) and runs until the
    // window closes.
    return platform::applicationMain(argc, argv, []() -> std::shared_ptr<platform::ApplicationDelegate> {
        return loadGyrelInterface(TTSpeedHandler::create()).appDelegate;
    });
}
