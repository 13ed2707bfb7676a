// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace platform {

// How much sound is queued in front of the device: the standard buffers, or
// short ones for scratching.
enum class LatencyMode { standard, low };

// How a record is read between its frames at speeds other than normal: the
// nearest frame, or band-limited interpolation.
enum class ResamplerMode { nearest, sinc };

// How a finger on the record moves it: by the finger's speed, or by its
// angle, the record staying under the finger as on vinyl.
enum class ScratchMode { classic, vinyl };

// What a person can choose when starting the program. Empty strings leave
// the choice to the program (the address it finds, the system's default
// output).
struct CommandLineOptions {
    std::string transferAddress;
    bool listOutputs { false };
    std::string output;
    LatencyMode latency { LatencyMode::low };
    ResamplerMode resampler { ResamplerMode::nearest };
    ScratchMode scratch { ScratchMode::classic };
};

// What the program does after reading its arguments: go on with `options`,
// or end at once with `exitCode` (after --help or --version, 0; after a
// wrong argument, 2, the message and the usage already printed).
struct CommandLineResult {
    bool run { true };
    int exitCode { 0 };
    CommandLineOptions options;
};

class SettingsFile;

// Reads the program's arguments. Needs no display and no application object,
// so --help and a wrong option answer where no window can be opened. A
// remembered choice (the output, the latency, the resampler and the scratch,
// each saved under its option's name as the text the option takes) that the
// arguments leave out takes its value from `saved` when there is one; an
// option given on the command line holds for this run and is not saved.
CommandLineResult parseCommandLine(int argc, char** argv, SettingsFile* saved = nullptr);

// What --latency takes for `mode`: "standard" or "low".
std::string latencyName(LatencyMode mode);
// What --resampler takes for `mode`: "nearest" or "sinc".
std::string resamplerName(ResamplerMode mode);
// What --scratch takes for `mode`: "classic" or "vinyl".
std::string scratchName(ScratchMode mode);

// --list-outputs: the outputs, one a line, or a line on standard error
// saying that none was found. Answers the exit status, 0.
int listOutputs(const std::vector<std::string>& outputs);
// --output NAME where no output is called NAME: one line naming it, then
// the outputs there are. Answers the exit status, 2, as for a wrong option.
int refuseOutput(const std::string& name, const std::vector<std::string>& outputs);

}
