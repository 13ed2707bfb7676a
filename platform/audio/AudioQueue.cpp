// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioQueue.h"

#include "platform/audio/AudioQueueEngine.h"
#include "platform/audio/AudioRealTime.h"

namespace platform {
namespace {

// Builds playback queues and passes their calls on to an engine. newOutput checks the format,
// makes the sink chosen at that moment, adds a rate converter where the rates differ, and gives
// all of it to a new engine, which the queue then owns. Creation and destruction must stay off the
// real-time audio thread.
constexpr uint32_t kChannels = 2;
constexpr uint32_t kBitsPerChannel = 16;

bool isPlayableFormat(const AudioStreamBasicDescription& format)
{
    const uint32_t unsupportedFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian;
    // The frame size must agree with the other fields: 2 channels of 16 bits make 2 * 16 / 8 = 4
    // bytes, so padded samples are refused.
    return format.mFormatID == kAudioFormatLinearPCM && format.mSampleRate > 0
        && format.mChannelsPerFrame == kChannels && format.mBitsPerChannel == kBitsPerChannel
        && format.mBytesPerFrame == kChannels * kBitsPerChannel / 8
        && (format.mFormatFlags & kAudioFormatFlagIsSignedInteger) && !(format.mFormatFlags & unsupportedFlags);
}

}

std::unique_ptr<AudioQueue> AudioQueue::newOutput(const AudioStreamBasicDescription& format,
    AudioQueueOutputCallback callback, void* userData, int32_t& status)
{
    assertNotOnAudioRealTimeThread("AudioQueue::newOutput");
    if (!callback || !isPlayableFormat(format)) {
        status = kAudioQueueErrUnsupportedFormat;
        return nullptr;
    }
    std::unique_ptr<AudioSink> sink = makeChosenAudioSink(format.mSampleRate);
    std::unique_ptr<AudioRateConverter> converter;
    // A 44100 Hz stream into a 48000 Hz sink gets a converter; with equal rates the engine
    // receives a null one. If none can be made, the sink just created is destroyed on return.
    if (sink->sampleRate() != format.mSampleRate) {
        converter = AudioRateConverter::make(format.mSampleRate, sink->sampleRate());
        if (!converter) {
            status = kAudioQueueErrUnsupportedFormat;
            return nullptr;
        }
    }
    status = kAudioQueueNoError;
    return std::unique_ptr<AudioQueue>(new AudioQueue(
        std::make_unique<AudioQueueEngine>(callback, userData, std::move(sink), std::move(converter))));
}

AudioQueue::AudioQueue(std::unique_ptr<AudioQueueEngine> engine)
    : m_engine(std::move(engine))
{
    // The engine is given this object's address, so the queue has to stay where it was created;
    // newOutput puts it on the heap.
    m_engine->setOwner(this);
}

AudioQueue::~AudioQueue()
{
    // Checked before the engine goes, since members are destroyed after this body has run.
    assertNotOnAudioRealTimeThread("AudioQueue::~AudioQueue");
}

int32_t AudioQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer*& buffer)
{
    return m_engine->allocateBuffer(capacity, buffer);
}

int32_t AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer)
{
    return m_engine->enqueueBuffer(buffer);
}

int32_t AudioQueue::setVolume(float volume)
{
    return m_engine->setVolume(volume);
}

int32_t AudioQueue::start()
{
    return m_engine->start();
}

int32_t AudioQueue::stop()
{
    return m_engine->stop();
}

double AudioQueue::sinkSampleRate() const
{
    return m_engine->sinkSampleRate();
}

}
