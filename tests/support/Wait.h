// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// What runs between two looks at a condition: by default a short sleep; a
// test of the screen passes one that runs the main loop, so that what it
// waits for can happen.
using Pause = std::function<void()>;
void sleepBriefly();
// A pause of `interval`, for a condition that is costly to look at.
Pause sleeping(std::chrono::microseconds interval);

// Long enough for anything a test waits for on a busy machine.
constexpr std::chrono::seconds kGenerousDeadline { 30 };

// Looks at `condition` until it holds, pausing between looks, for at most
// `deadline`: true when it held. Every wait in the tests goes through here,
// so that a hang fails the test at its deadline with the test's own message
// instead of at ctest's timeout. Deadlines are generous: a busy machine, or
// one under a sanitizer, runs everything late.
bool waitUntil(const std::function<bool()>& condition, std::chrono::duration<double> deadline = kGenerousDeadline,
    const Pause& pause = sleepBriefly);

}
