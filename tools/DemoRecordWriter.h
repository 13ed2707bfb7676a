// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/DemoSynth.h"

#include <string>

namespace tools {

// Writes demo records in the formats the deck plays: 16-bit WAVE through
// libsndfile and Ogg Vorbis through libvorbisenc. Both are deterministic:
// the same samples make the same file, byte for byte.
class DemoRecordWriter {
public:
    // Stereo, DemoSynth's rate, 16-bit little-endian PCM. False on failure.
    static bool writeWave(const std::string& path, const DemoSynth::Samples& samples);
    // Stereo, DemoSynth's rate, quality 0.5, with `title` in its comments.
    static bool writeOggVorbis(const std::string& path, const DemoSynth::Samples& samples, const std::string& title);
};

}
