// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/JackProgramOutput.h"

#include "platform/audio/AudioOutput.h"

namespace jacktest {

// Starts the server first, which makes itself JACK's default once it answers, then selects the
// JACK sink. A server that failed to start is returned too, so callers check running().
std::unique_ptr<JackServer> serverForTheProgram(uint32_t periodFrames, uint32_t sampleRate, bool synchronous)
{
    auto server = std::make_unique<JackServer>(periodFrames, sampleRate, synchronous);
    platform::AudioOutput::useDeviceSink("JACK");
    return server;
}

bool waitForJack(const std::function<bool()>& condition)
{
    return testsupport::waitUntil(condition, kJackDeadline, testsupport::sleeping(std::chrono::milliseconds(10)));
}

}
