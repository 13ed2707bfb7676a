#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

// Rendered stereo frames (16-bit, interleaved) on their way from the audio
// queue's render thread to the sink. One thread writes and one reads; neither
// waits nor locks, so the device callback can take what is ready and play
// silence for the rest.
class AudioRing {
public:
    explicit AudioRing(uint32_t capacityFrames);

    uint32_t capacityFrames() const { return m_capacity; }
    uint32_t framesReadable() const;
    uint32_t framesWritable() const;

    // Copies up to `frames` frames in; answers how many fitted. Writer only.
    uint32_t write(const int16_t* samples, uint32_t frames);
    // Copies up to `frames` frames out; answers how many were ready. Reader only.
    uint32_t read(int16_t* samples, uint32_t frames);
    // Empties the ring. Only while neither side runs.
    void clear();

private:
    void copyIn(uint64_t position, const int16_t* samples, uint32_t frames);
    void copyOut(uint64_t position, int16_t* samples, uint32_t frames) const;

    uint32_t m_capacity;
    std::unique_ptr<int16_t[]> m_samples;
    // Frames ever written and read; their difference is the fill level.
    std::atomic<uint64_t> m_written { 0 };
    std::atomic<uint64_t> m_read { 0 };
};

}
