// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Record files for tests, written on the spot with libsndfile and
// libvorbisenc so that no binary fixture is kept in the repository.
namespace fixtures {

// Interleaved 16-bit samples (frames x channels) whose two bytes differ and
// change from sample to sample, so that a lost byte swap, a shifted position
// or a swapped channel shows in a comparison.
std::vector<int16_t> patternSamples(int64_t frames, int channels);

// Interleaved 16-bit samples of a quiet sine per channel (a different pitch
// on each), what a lossy encoder handles as music.
std::vector<int16_t> sineSamples(int64_t frames, int channels, int sampleRate);

// The samples as little-endian bytes, as the record reader delivers them.
std::vector<unsigned char> littleEndianBytes(const std::vector<int16_t>& samples);

// Writes `samples` with libsndfile in `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16,
// SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
// SF_FORMAT_OGG | SF_FORMAT_OPUS, ...). Answers whether the file was written
// whole.
bool writeSoundFile(const std::filesystem::path& path, int format, int sampleRate, int channels,
    const std::vector<int16_t>& samples);

// An Ogg Vorbis stream of `samples` made with libvorbisenc (quality 0.4).
// Streams of different serial numbers, put one after the other, make a
// chained stream.
std::vector<unsigned char> encodeOggVorbis(int sampleRate, int channels, const std::vector<int16_t>& samples,
    int serialNumber = 0x5017);
bool writeOggVorbis(const std::filesystem::path& path, int sampleRate, int channels,
    const std::vector<int16_t>& samples);

bool writeBytes(const std::filesystem::path& path, const void* bytes, size_t size);
bool writeText(const std::filesystem::path& path, const std::string& text);

}
