// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/services/CommandLine.h"

#include <string>

// What the settings screen asks of its owner, each when the user picks it.
// Main thread.
class TTSettingsDelegate {
public:
    virtual ~TTSettingsDelegate() = default;
    // An output as the list names it; empty for the system's default.
    virtual void settingsChoseOutput(const std::string& output) = 0;
    virtual void settingsChoseLowLatency(bool low) = 0;
    // For the records put on the deck from now on.
    virtual void settingsChoseResampler(platform::ResamplerMode resampler) = 0;
    // At once: a finger on the record follows it from its next move.
    virtual void settingsChoseScratch(platform::ScratchMode scratch) = 0;
    virtual void settingsChoseFullScreen(bool fullScreen) = 0;
    // The user is done: the owner takes the screen away.
    virtual void settingsDone() = 0;
};
