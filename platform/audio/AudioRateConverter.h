// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace platform {

// Converts the rendered stereo stream to the rate of a device that cannot
// play the record's own, with libsamplerate. One continuous stream: the
// converter keeps its filter state from one buffer to the next, and makes
// only as many frames as the device asks for at a time, so a short period
// costs a short conversion. Memory is had when the converter is made and
// prepared, never while converting, so the device's callback may convert.
class AudioRateConverter {
public:
    // nullptr if libsamplerate cannot convert between the two rates.
    static std::unique_ptr<AudioRateConverter> make(double fromRate, double toRate);
    ~AudioRateConverter();
    AudioRateConverter(const AudioRateConverter&) = delete;
    AudioRateConverter& operator=(const AudioRateConverter&) = delete;

    double fromRate() const { return m_fromRate; }
    // Makes room for buffers of up to `frames` frames. Not while converting.
    void prepare(uint32_t frames);
    // Converts from the `frames` frames at `samples` into up to
    // `outputFrames` frames at `output`: sets `used` to the input frames it
    // read and answers the frames it made. Either may fall short (the
    // filter holds a few frames back); the caller goes on with the rest.
    uint32_t convert(const int16_t* samples, uint32_t frames, int16_t* output, uint32_t outputFrames, uint32_t& used);
    // Forgets the stream so far (after a stop).
    void reset();

private:
    AudioRateConverter(SRC_STATE* state, double fromRate, double ratio);

    SRC_STATE* m_state;
    double m_fromRate;
    double m_ratio;
    std::vector<float> m_input;
    std::vector<float> m_output;
};

}
