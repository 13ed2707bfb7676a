// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioCapture.h"

#include "platform/audio/AudioCaptureRecorder.h"
#include "platform/audio/AudioCaptureSink.h"
#include "platform/audio/AudioClockSink.h"
#include "platform/audio/AudioOutput.h"

namespace platform {
namespace {

std::unique_ptr<AudioSink> captureSink(const std::shared_ptr<AudioCaptureRecorder>& capture, double streamRate)
{
    const AudioCaptureOptions& options = capture->options();
    // A requested rate of 0 or less falls back to the stream's: 0 with a 44100 stream gives 44100.
    const double rate = options.sampleRate > 0 ? options.sampleRate : streamRate;
    // The clock sink gets a raw pointer, the capture sink the shared one.
    if (options.realTimeClock) {
        capture->attach(nullptr, rate);
        return std::make_unique<AudioClockSink>(rate, capture.get(), options.periodFrames);
    }
    return std::make_unique<AudioCaptureSink>(capture, rate);
}

}

std::shared_ptr<AudioCapture> useCaptureSink(AudioCaptureOptions options)
{
    auto capture = std::make_shared<AudioCaptureRecorder>(options);
    // The lambda's shared pointer keeps the recorder alive while this maker is held, even if the
    // caller drops the returned one; every sink it makes uses that same recorder.
    AudioOutput::useSinkMaker([capture](double streamRate) { return captureSink(capture, streamRate); });
    return capture;
}

}
