// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioStreamBasicDescription.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// File-type codes that fileFormat() reports; other containers have codes of
// their own ("NeXT", "caff", "flac", ...).
constexpr uint32_t kAudioFileAIFFType = fourCharCode("AIFF");
constexpr uint32_t kAudioFileAIFCType = fourCharCode("AIFC");
constexpr uint32_t kAudioFileWAVEType = fourCharCode("WAVE");
constexpr uint32_t kAudioFileMP3Type = fourCharCode("MPG3");

// The audio-file service: one open audio file, read through libsndfile.
// It reads WAVE (also WAVE_FORMAT_EXTENSIBLE), AIFF, AIFC, MP3 and the other
// containers libsndfile knows, but never Ogg streams: those are left to the
// record reader's Ogg decoder. It needs random access, so it opens only
// regular files.
//
// Threads: an open file is used by one thread at a time; reading takes no
// lock and allocates nothing.
class AudioFile {
public:
    // Opens the local file at `path` for reading; nullptr when the service
    // cannot read it.
    static std::unique_ptr<AudioFile> open(const std::string& path);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // The data as the file stores it: bytes per frame of its own sample
    // format (0 for compressed data), channels, rate, the big-endian flag for
    // big-endian samples, signed-integer and packed flags for integer PCM.
    // Empty for a sample encoding the service cannot describe.
    std::optional<AudioStreamBasicDescription> dataFormat() const { return m_dataFormat; }

    // The container's four-character code; AIFF and AIFC are told apart by
    // the form type. Empty for a container the service has no code for.
    std::optional<uint32_t> fileFormat() const { return m_fileFormat; }

    // Bytes of sample data, whole frames only. Empty for compressed data.
    std::optional<uint64_t> audioDataByteCount() const;

    // Copies up to `numberOfBytes` bytes of sample data as stored, starting
    // `startingByte` bytes after the first frame, into `buffer`; answers how
    // many it delivered: whole frames only, 0 at or past the end. Empty on a
    // failure: compressed data, a position that is negative or not on a
    // frame boundary, or a failed seek or read.
    std::optional<uint32_t> readBytes(int64_t startingByte, uint32_t numberOfBytes, void* buffer);

private:
    explicit AudioFile(int descriptor);
    // Lets libsndfile read the open descriptor; false if it cannot (or the
    // file is an Ogg stream after all).
    bool openSoundFile();

    int m_descriptor { -1 }; // owned; libsndfile reads through its address
    SNDFILE* m_file { nullptr };
    int64_t m_frames { 0 };
    std::optional<AudioStreamBasicDescription> m_dataFormat;
    std::optional<uint32_t> m_fileFormat;
};

}
