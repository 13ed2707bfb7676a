// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioEngineState.h"

// Creates the shared state on the first call, which C++ makes thread-safe.
TTAudioEngineState& audioEngineState()
{
    static auto* state = new TTAudioEngineState;
    return *state;
}
