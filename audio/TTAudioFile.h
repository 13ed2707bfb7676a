// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioStreamBasicDescription.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioFile;
}
class TTMP3;
struct OggVorbis_File;

// One record opened by its path: an AIFF or WAVE file through the platform's
// audio-file service, or an Ogg Vorbis file through libvorbisfile. It checks
// that the record is 16-bit stereo at a rate the player supports and then
// delivers its samples as 16-bit signed little-endian stereo frames (four
// bytes each) from any byte position.
//
// Threads: opened on one thread (the player's loading thread, the upload
// receiver's thread), afterwards used by one thread at a time. Reading takes
// no lock and, in steady state, allocates nothing of its own.
class TTAudioFile {
public:
    // What kind of reader holds the record.
    static constexpr uint16_t kFileTypeNone = 0;
    static constexpr uint16_t kFileTypeAudioFile = 1; // AIFF or WAVE
    static constexpr uint16_t kFileTypeMP3 = 2;       // no file ever reaches it
    static constexpr uint16_t kFileTypeOgg = 3;

    // Opens and checks the record; always yields a reader, which tells by
    // isLoaded() whether it can be played and by errString() why not.
    explicit TTAudioFile(const std::string& path);
    ~TTAudioFile();
    TTAudioFile(const TTAudioFile&) = delete;
    TTAudioFile& operator=(const TTAudioFile&) = delete;

    bool isLoaded() const { return m_isLoaded; }
    // One of the fixed refusal texts, or nullptr when opening succeeded.
    const char* errString() const { return m_errString; }
    // Keeps `text` without copying it: only constant texts are passed.
    void setError(const char* text) { m_errString = text; }

    // What reads deliver (a copy).
    AudioStreamBasicDescription format() const { return m_format; }
    const std::string& filename() const { return m_filename; }
    uint16_t fileType() const { return m_fileType; }
    bool isBigEndian() const { return m_isBigEndian; }

    // Length of the record's sample data in bytes; 0 when unknown.
    uint64_t bytesInFile();

    // Copies up to `bytes` bytes of sample data starting `fromByte` bytes
    // after the first frame into `intoBuffer`; answers how many it delivered.
    // Fewer than asked means the end of the record was reached (0 at or after
    // it); a failed read delivers 0. Positions and counts are whole frames.
    uint32_t readBytes(uint32_t bytes, int64_t fromByte, void* intoBuffer);

private:
    // Opening steps; each stores the refusal text and answers false on failure.
    bool takeAudioFile();
    bool openOgg();
    void check();

    uint32_t readAudioFile(uint32_t bytes, int64_t fromByte, void* intoBuffer);
    uint32_t readOgg(uint32_t bytes, int64_t fromByte, void* intoBuffer);

    std::string m_filename;
    uint16_t m_fileType { kFileTypeNone };
    std::unique_ptr<platform::AudioFile> m_fileID;
    std::unique_ptr<OggVorbis_File> m_oggFile; // set while an Ogg stream is open
    std::unique_ptr<TTMP3> m_ttMP3File;
    const char* m_errString { nullptr };
    AudioStreamBasicDescription m_format;
    bool m_isBigEndian { false };
    bool m_isLoaded { false };
};
