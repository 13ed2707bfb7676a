// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/audio/JackServer.h"
#include "tests/support/Wait.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace jacktest {

// Generous: a busy machine may run the server's cycles late, never fewer.
constexpr std::chrono::seconds kJackDeadline { 60 };

// A private server (see JackServer) with the program's sound output, its
// real path through PortAudio's JACK interface, pointed at it: how each test
// of that path begins. Make it before PortAudio starts.
std::unique_ptr<JackServer> serverForTheProgram(uint32_t periodFrames, uint32_t sampleRate, bool synchronous = true);

// Waits up to kJackDeadline for `condition`, looking every 10 ms: what it
// looks at (a recording) may be long to copy.
bool waitForJack(const std::function<bool()>& condition);

}
