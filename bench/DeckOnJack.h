// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// The deck's sound on a private JACK server (dummy driver) instead of the
// silent clock, as a user's machine plays it, when the environment asks:
//   SOLMIRA_BENCH_JACK_PERIOD=FRAMES   the server's period
//   SOLMIRA_BENCH_LATENCY=low          the short buffers for scratching
// The server goes on without a late client, as a desktop's does, so a
// stalled thread of the program is heard as silence.
namespace deckjack {

// Starts the server and chooses the program's JACK output if asked to;
// false when asked and the server did not start. Before any record loads.
bool useJackWhenAsked();

// A tone record of `seconds` (1 kHz, half scale, no digital silence), in a
// directory of its own that goes when the process ends.
std::string writeToneRecord(double seconds);

// On a thread of its own, once the playing record has sounded for a
// second: stops the program's thread `role` ("main", or a thread named
// "solmira-<role>") for `milliseconds`, records two seconds more, prints
// "stall_gap_ms" (the digital silence heard) and calls `finish`.
void measureStall(const std::string& role, int milliseconds, std::function<void()> finish);

}
