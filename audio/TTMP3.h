// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The reader of MP3 records, which this system does not play yet: it keeps
// the path and accepts no file, so a record the audio-file service reports as
// MP3 is refused with a text of its own.
class TTMP3 {
public:
    explicit TTMP3(const std::string& path);

    const std::string& filename() const { return m_filename; }
    float sampleRate() const { return m_sampleRate; }
    uint32_t channels() const { return m_channels; }
    bool isMP3File() const { return m_isMP3File; }

    // Delivers no bytes: there is nothing decoded to deliver.
    uint32_t readBuffer(void* buffer, uint32_t ofSize);
    void seekToByte(int64_t byte);

private:
    std::string m_filename;
    float m_sampleRate { 0 };
    uint32_t m_channels { 0 };
    bool m_isMP3File { false };
};
