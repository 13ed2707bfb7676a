// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a few small records of each kind the record reader meets into the
// directory given as the only argument: a starting point for the fuzzer.

#include "tests/audio/RecordFixtures.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Fills a directory from a table of formats, one file per row. For each row main gets samples
// matching its frames, channels and rate, then picks the writer by whether the format is 0. A row
// that fails is reported and counted while the loop goes on, so the exit status covers the whole
// table.
struct Seed {
    const char* name;
    int format;     // 0: Ogg Vorbis through libvorbisenc
    int sampleRate;
    int channels;
    int frames;
};

const Seed kSeeds[] = {
    { "wave-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 300 },
    { "wave-extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2, 300 },
    { "wave-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 300 },
    { "wave-24bit.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 200 },
    { "wave-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 2, 600 },
    { "aiff-stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, 300 },
    { "aifc-sowt.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 44100, 2, 300 },
    { "flac-stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 600 },
    { "mp3-stereo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1200 },
    { "opus-stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 960 },
    { "vorbis-stereo.ogg", 0, 44100, 2, 3000 },
    { "vorbis-mono.ogg", 0, 8000, 1, 2000 },
};

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        // Status 2 marks wrong usage, apart from the 1 returned when a seed could not be written.
        return 2;
    }
    std::filesystem::path directory = argv[1];
    // An existing directory is accepted, so the program can be run again on the same one; a real
    // failure throws and ends the run.
    std::filesystem::create_directories(directory);
    int failures = 0;
    for (const Seed& seed : kSeeds) {
        std::filesystem::path path = directory / seed.name;
        auto samples = fixtures::sineSamples(seed.frames, seed.channels, seed.sampleRate);
        bool written = seed.format
            ? fixtures::writeSoundFile(path, seed.format, seed.sampleRate, seed.channels, samples)
            : fixtures::writeOggVorbis(path, seed.sampleRate, seed.channels, samples);
        if (!written) {
            std::fprintf(stderr, "could not write seed %s\n", seed.name);
            ++failures;
        }
    }
    // The text starts with the RIFF mark, but bytes 8 to 11 hold ", ju" where a wave file has
    // WAVE.
    fixtures::writeText(directory / "text.wav", "RIFF? No, just words.\n");
    return failures ? 1 : 0;
}
