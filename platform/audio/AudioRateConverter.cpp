// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioRateConverter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr int kChannels = 2;
// Room for the frames the converter's filter releases beyond the ratio.
constexpr uint32_t kSpareFrames = 512;
// Input given beyond what the output asked for needs, so that rounding
// never leaves the converter one frame short.
constexpr size_t kLookAheadFrames = 4;

}

std::unique_ptr<AudioRateConverter> AudioRateConverter::make(double fromRate, double toRate)
{
    const double ratio = toRate / fromRate;
    if (!src_is_valid_ratio(ratio))
        return nullptr;
    int error = 0;
    SRC_STATE* state = src_new(SRC_SINC_FASTEST, kChannels, &error);
    if (!state)
        return nullptr;
    return std::unique_ptr<AudioRateConverter>(new AudioRateConverter(state, fromRate, ratio));
}

AudioRateConverter::AudioRateConverter(SRC_STATE* state, double fromRate, double ratio)
    : m_state(state)
    , m_fromRate(fromRate)
    , m_ratio(ratio)
{
}

AudioRateConverter::~AudioRateConverter()
{
    src_delete(m_state);
}

void AudioRateConverter::prepare(uint32_t frames)
{
    const size_t inputFrames = size_t(frames) + kSpareFrames;
    const size_t outputFrames = size_t(std::ceil(double(inputFrames) * m_ratio)) + kSpareFrames;
    if (m_input.size() < inputFrames * kChannels)
        m_input.resize(inputFrames * kChannels);
    if (m_output.size() < outputFrames * kChannels)
        m_output.resize(outputFrames * kChannels);
}

uint32_t AudioRateConverter::convert(const int16_t* samples, uint32_t frames, int16_t* output, uint32_t outputFrames,
    uint32_t& used)
{
    // Only what the frames asked for need, and a little for the filter: a
    // device's short period must not convert a whole buffer each time.
    const size_t roomIn = m_input.size() / kChannels;
    const size_t roomOut = m_output.size() / kChannels;
    const size_t wanted = std::min<size_t>(outputFrames, roomOut);
    const size_t input = std::min({ size_t(frames), roomIn, size_t(std::ceil(double(wanted) / m_ratio)) + kLookAheadFrames });
    src_short_to_float_array(samples, m_input.data(), int(input) * kChannels);
    SRC_DATA data {};
    data.data_in = m_input.data();
    data.input_frames = long(input);
    data.data_out = m_output.data();
    data.output_frames = long(wanted);
    data.src_ratio = m_ratio;
    used = 0;
    if (src_process(m_state, &data) != 0)
        return 0;
    src_float_to_short_array(m_output.data(), output, int(data.output_frames_gen) * kChannels);
    used = uint32_t(data.input_frames_used);
    return uint32_t(data.output_frames_gen);
}

void AudioRateConverter::reset()
{
    src_reset(m_state);
}

}
