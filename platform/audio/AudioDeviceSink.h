// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioSink.h"

namespace platform {

class AudioDeviceOutput;

// One queue's attachment to the program's one sound device output.
class AudioDeviceSink final : public AudioSink {
public:
    explicit AudioDeviceSink(AudioDeviceOutput& output);
    ~AudioDeviceSink() override;

    double sampleRate() const override;
    uint32_t periodFrames() const override;
    bool start(AudioSource& source) override;
    // Fades out and leaves the device to play silence; it stays open.
    void stop() override;

private:
    AudioDeviceOutput& m_output;
    AudioSource* m_source { nullptr };
};

}
