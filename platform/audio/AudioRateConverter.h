// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace platform {

// Converts the rendered stereo stream to the rate of a device that cannot
// play the record's own, with libsamplerate. One continuous stream: the
// converter keeps its filter state from one buffer to the next. Memory is
// had when the converter is made and prepared, never while converting, so
// the render thread may convert.
class AudioRateConverter {
public:
    // nullptr if libsamplerate cannot convert between the two rates.
    static std::unique_ptr<AudioRateConverter> make(double fromRate, double toRate);
    ~AudioRateConverter();
    AudioRateConverter(const AudioRateConverter&) = delete;
    AudioRateConverter& operator=(const AudioRateConverter&) = delete;

    // Makes room for buffers of up to `frames` frames. Not while converting.
    void prepare(uint32_t frames);
    // Converts `frames` frames (no more than prepared); `converted` points
    // at the result, valid until the next call. Answers the frames made.
    uint32_t convert(const int16_t* samples, uint32_t frames, const int16_t*& converted);
    // Forgets the stream so far (after a stop).
    void reset();

private:
    AudioRateConverter(SRC_STATE* state, double ratio);

    SRC_STATE* m_state;
    double m_ratio;
    std::vector<float> m_input;
    std::vector<float> m_output;
    std::vector<int16_t> m_converted;
};

}
