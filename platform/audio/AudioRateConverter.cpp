// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioRateConverter.h"

#include <samplerate.h>

#include <cmath>

namespace platform {
namespace {

constexpr int kChannels = 2;
// Room for the frames the converter's filter releases beyond the ratio.
constexpr uint32_t kSpareFrames = 512;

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
    return std::unique_ptr<AudioRateConverter>(new AudioRateConverter(state, ratio));
}

AudioRateConverter::AudioRateConverter(SRC_STATE* state, double ratio)
    : m_state(state)
    , m_ratio(ratio)
{
}

AudioRateConverter::~AudioRateConverter()
{
    src_delete(m_state);
}

void AudioRateConverter::prepare(uint32_t frames)
{
    const size_t outputFrames = size_t(std::ceil(frames * m_ratio)) + kSpareFrames;
    if (m_input.size() < size_t(frames) * kChannels)
        m_input.resize(size_t(frames) * kChannels);
    if (m_output.size() < outputFrames * kChannels) {
        m_output.resize(outputFrames * kChannels);
        m_converted.resize(outputFrames * kChannels);
    }
}

uint32_t AudioRateConverter::convert(const int16_t* samples, uint32_t frames, const int16_t*& converted)
{
    src_short_to_float_array(samples, m_input.data(), int(frames) * kChannels);
    SRC_DATA data {};
    data.data_in = m_input.data();
    data.input_frames = long(frames);
    data.data_out = m_output.data();
    data.output_frames = long(m_output.size() / kChannels);
    data.src_ratio = m_ratio;
    long made = 0;
    // The converter may stop early when its output is full; room was made
    // for the whole buffer, so this ends after one or two rounds.
    while (data.input_frames > 0 && data.output_frames > 0) {
        if (src_process(m_state, &data) != 0 || (data.input_frames_used == 0 && data.output_frames_gen == 0))
            break;
        made += data.output_frames_gen;
        data.data_in += data.input_frames_used * kChannels;
        data.input_frames -= data.input_frames_used;
        data.data_out += data.output_frames_gen * kChannels;
        data.output_frames -= data.output_frames_gen;
    }
    src_float_to_short_array(m_output.data(), m_converted.data(), int(made) * kChannels);
    converted = m_converted.data();
    return uint32_t(made);
}

void AudioRateConverter::reset()
{
    src_reset(m_state);
}

}
