// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/RecordFixtures.h"
#include "tests/controls/LoadedRecord.h"

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"

#include <sndfile.h>

namespace controls_test {

// Writes a sine record to a temporary directory and loads it into a player after the capture sink
// is in place, leaving `loaded` false if the file cannot be written.
LoadedRecord::LoadedRecord()
    : m_capture(platform::useCaptureSink({}))
{
    std::filesystem::path path = m_directory.file("record.wav");
    if (!fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, fixtures::sineSamples(44100, 2, 44100)))
        return;
    player = TTAudioPlayer::create(path.string());
    loaded = player->load();
}

LoadedRecord::~LoadedRecord()
{
    // The player is null when writing failed; otherwise it stops before the sink is replaced.
    if (player)
        player->stop();
    platform::AudioOutput::useNullSink();
}

}
