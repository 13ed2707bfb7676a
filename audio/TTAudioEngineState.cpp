#include "audio/TTAudioEngineState.h"

TTAudioEngineState& audioEngineState()
{
    static auto* state = new TTAudioEngineState;
    return *state;
}
