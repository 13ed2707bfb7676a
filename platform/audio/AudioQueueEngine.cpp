// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioQueueEngine.h"

#include "platform/audio/AudioRealTime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace platform {
namespace {

constexpr uint32_t kBytesPerFrame = 4;
constexpr uint32_t kChannels = 2;

// The engine whose take() runs on this thread, if any: a stop() made from
// its own render callback can only end playing, not wait for it to end.
thread_local const AudioQueueEngine* takingEngine = nullptr;

class TakingScope {
public:
    explicit TakingScope(const AudioQueueEngine* engine)
        : m_outer(takingEngine)
    {
        takingEngine = engine;
    }
    ~TakingScope() { takingEngine = m_outer; }
    TakingScope(const TakingScope&) = delete;
    TakingScope& operator=(const TakingScope&) = delete;

private:
    const AudioQueueEngine* m_outer;
};

uint32_t framesOf(const AudioQueueBuffer* buffer)
{
    return buffer->mAudioDataByteSize / kBytesPerFrame;
}

// A device that takes more at once than everything queued plays fine (its
// callback renders as many buffers as its period needs), but a move of the
// record is heard only a period later: said once, since only the sound
// server's setting can shorten it.
void tellWhenThePeriodOutlastsTheQueue(uint32_t periodFrames, double sinkRate, uint32_t queuedFrames, double streamRate)
{
    static std::atomic<bool> told { false };
    if (periodFrames == 0 || queuedFrames == 0 || periodFrames / sinkRate <= queuedFrames / streamRate || told.exchange(true))
        return;
    const double milliseconds = 1000 * (periodFrames / sinkRate + queuedFrames / streamRate);
    std::printf("solmira: the output takes %u frames at a time, more than the %u queued; sound follows a move by "
                "about %.0f ms.\n",
        unsigned(periodFrames), unsigned(queuedFrames), milliseconds);
    std::fflush(stdout);
}

}

AudioQueueEngine::AudioQueueEngine(AudioQueueOutputCallback callback, void* userData,
    std::unique_ptr<AudioSink> sink, std::unique_ptr<AudioRateConverter> converter)
    : m_callback(callback)
    , m_userData(userData)
    , m_sink(std::move(sink))
    , m_converter(std::move(converter))
{
}

AudioQueueEngine::~AudioQueueEngine()
{
    stop();
}

int32_t AudioQueueEngine::allocateBuffer(uint32_t capacity, AudioQueueBuffer*& buffer)
{
    assertNotOnAudioRealTimeThread("AudioQueue::allocateBuffer");
    buffer = nullptr;
    if (m_running.load())
        return kAudioQueueErrInvalidBuffer;
    auto owned = std::make_unique<OwnedBuffer>();
    owned->memory.reset(new (std::nothrow) int16_t[(capacity + 1) / 2]());
    if (!owned->memory)
        return kAudioQueueErrNoMemory;
    owned->buffer.mAudioData = owned->memory.get();
    owned->buffer.mAudioDataBytesCapacity = capacity;
    // What converting the largest buffer needs is had now, not in the
    // device's callback.
    if (m_converter)
        m_converter->prepare(capacity / kBytesPerFrame);
    buffer = &owned->buffer;
    m_buffers.push_back(std::move(owned));
    return kAudioQueueNoError;
}

bool AudioQueueEngine::owns(const AudioQueueBuffer* buffer) const
{
    return std::any_of(m_buffers.begin(), m_buffers.end(),
        [buffer](const std::unique_ptr<OwnedBuffer>& owned) { return &owned->buffer == buffer; });
}

int32_t AudioQueueEngine::enqueueBuffer(AudioQueueBuffer* buffer)
{
    if (!buffer || !owns(buffer) || buffer->mAudioDataByteSize > buffer->mAudioDataBytesCapacity)
        return kAudioQueueErrInvalidBuffer;
    if (!m_queued.push(buffer))
        return kAudioQueueErrQueueFull;
    return kAudioQueueNoError;
}

int32_t AudioQueueEngine::setVolume(float volume)
{
    m_volume.store(std::clamp(volume, 0.0f, 1.0f));
    return kAudioQueueNoError;
}

int32_t AudioQueueEngine::start()
{
    assertNotOnAudioRealTimeThread("AudioQueue::start");
    if (m_running.load())
        return kAudioQueueNoError;
    m_running.store(true);
    if (!m_sinkStarted && !m_sink->start(*this)) {
        m_running.store(false);
        return kAudioQueueErrCannotStart;
    }
    m_sinkStarted = true;
    uint32_t queuedFrames = 0;
    for (const std::unique_ptr<OwnedBuffer>& owned : m_buffers)
        queuedFrames += owned->buffer.mAudioDataBytesCapacity / kBytesPerFrame;
    tellWhenThePeriodOutlastsTheQueue(m_sink->periodFrames(), m_sink->sampleRate(), queuedFrames,
        m_converter ? m_converter->fromRate() : m_sink->sampleRate());
    return kAudioQueueNoError;
}

int32_t AudioQueueEngine::stop()
{
    // From the render callback, on the sink's thread, playing can only be
    // ended: the sink takes nothing more from now on.
    if (takingEngine == this) {
        m_running.store(false);
        return kAudioQueueNoError;
    }
    // The sink first: it fades out what is still queued; once it returns
    // it takes nothing more, so no callback runs or will run.
    m_sink->stop();
    m_sinkStarted = false;
    m_running.store(false);
    m_queued.clear();
    m_playing = nullptr;
    m_playedFrames = 0;
    if (m_converter)
        m_converter->reset();
    return kAudioQueueNoError;
}

uint32_t AudioQueueEngine::take(int16_t* samples, uint32_t frames)
{
    const TakingScope scope(this);
    uint32_t done = 0;
    // A callback that queues empty buffers must not hold the device's
    // callback for ever: once every buffer has come back with nothing,
    // the rest of the period is silent.
    size_t fruitless = 0;
    while (done < frames && m_running.load(std::memory_order_relaxed)) {
        if (!m_playing && !beginNext())
            break;
        bool consumed = false;
        const uint32_t copied = m_converter ? convertPlaying(samples + size_t(done) * kChannels, frames - done, consumed)
                                            : copyPlaying(samples + size_t(done) * kChannels, frames - done);
        done += copied;
        fruitless = copied > 0 || consumed ? 0 : fruitless + 1;
        if (m_playedFrames == framesOf(m_playing))
            handBackPlayed();
        if (fruitless > m_buffers.size())
            break;
    }
    applyVolume(samples, done);
    return done;
}

bool AudioQueueEngine::beginNext()
{
    m_playing = m_queued.front();
    if (!m_playing)
        return false;
    m_queued.pop();
    m_playedFrames = 0;
    return true;
}

uint32_t AudioQueueEngine::copyPlaying(int16_t* samples, uint32_t frames)
{
    const uint32_t count = std::min(frames, framesOf(m_playing) - m_playedFrames);
    const auto* from = static_cast<const int16_t*>(m_playing->mAudioData) + size_t(m_playedFrames) * kChannels;
    std::memcpy(samples, from, size_t(count) * kChannels * sizeof(int16_t));
    m_playedFrames += count;
    return count;
}

uint32_t AudioQueueEngine::convertPlaying(int16_t* samples, uint32_t frames, bool& consumed)
{
    const auto* from = static_cast<const int16_t*>(m_playing->mAudioData) + size_t(m_playedFrames) * kChannels;
    uint32_t used = 0;
    const uint32_t made = m_converter->convert(from, framesOf(m_playing) - m_playedFrames, samples, frames, used);
    m_playedFrames += used;
    consumed = used > 0;
    return made;
}

void AudioQueueEngine::handBackPlayed()
{
    AudioQueueBuffer* played = m_playing;
    m_playing = nullptr;
    m_playedFrames = 0;
    m_callback(m_userData, m_owner, played);
}

void AudioQueueEngine::applyVolume(int16_t* samples, uint32_t frames) const
{
    const float volume = m_volume.load(std::memory_order_relaxed);
    if (volume == 1.0f)
        return;
    for (size_t i = 0; i < size_t(frames) * kChannels; ++i)
        samples[i] = int16_t(float(samples[i]) * volume);
}

}
