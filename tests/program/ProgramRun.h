// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace program {

// How a run of a program ended.
struct Finished {
    // The exit status, or nothing when a signal ended it.
    std::optional<int> exitCode;
    int signal { 0 };
    bool timedOut { false };
    std::string out;
    std::string err;
};

// What a run gets: the environment is the test's own, with `unset` taken
// out and `set` put in. Its settings are kept in a configuration folder of
// the test process's own unless `set` names XDG_CONFIG_HOME.
struct Environment {
    std::vector<std::string> unset;
    std::map<std::string, std::string> set;
};

// Runs `program` with `arguments` and waits at most `seconds` for it to end,
// collecting what it writes. A program still running then is killed and
// reported as timed out.
Finished runProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const Environment& environment, double seconds);

// The environment of a desktop session without any display: no X, no
// Wayland, no Qt platform chosen.
Environment withoutDisplay();

}
