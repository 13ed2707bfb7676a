// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/audio/TemporaryDirectory.h"

#include <memory>

class TTAudioPlayer;

namespace platform {
class AudioCapture;
}

namespace controls_test {

// A player loaded with a one-second 44.1 kHz record, playing into a capture
// sink that takes nothing, so its filter and speeds stand as a fresh load
// leaves them. The sink goes back to the silent clock afterwards.
class LoadedRecord {
public:
    LoadedRecord();
    ~LoadedRecord();
    LoadedRecord(const LoadedRecord&) = delete;
    LoadedRecord& operator=(const LoadedRecord&) = delete;

    // Whether the record was written and the player loaded it.
    bool loaded { false };
    std::shared_ptr<TTAudioPlayer> player;

private:
    fixtures::TemporaryDirectory m_directory;
    std::shared_ptr<platform::AudioCapture> m_capture;
};

}
