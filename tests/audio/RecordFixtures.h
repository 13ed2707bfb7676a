#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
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

// A fresh directory under the system's temporary folder, removed with all
// it holds when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of `name` inside the directory.
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A named pipe at `path` fed with `bytes` by a thread of its own: a stream
// that cannot seek. The thread waits up to ten seconds for a reader, writes
// what the reader takes and ends when the reader closes; destruction joins it
// and removes the pipe.
class PipeFeeder {
public:
    PipeFeeder(const std::filesystem::path& path, std::vector<unsigned char> bytes);
    ~PipeFeeder();
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Whether the pipe was made (the feeding thread runs only then).
    bool isReady() const { return m_isReady; }

private:
    void feed();

    std::filesystem::path m_path;
    std::vector<unsigned char> m_bytes;
    bool m_isReady { false };
    std::thread m_thread;
};

}
