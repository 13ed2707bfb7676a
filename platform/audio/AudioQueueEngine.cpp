// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioQueueEngine.h"

#include "platform/audio/AudioRealTime.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace platform {
namespace {

constexpr uint32_t kBytesPerFrame = 4;
constexpr uint32_t kChannels = 2;
// The sink wakes the feeding thread whenever it takes frames or has played
// a held silence, and stop() wakes both threads at once; these only bound
// their sleep should a sink stall.
constexpr auto kLongestFeedWait = std::chrono::milliseconds(200);
constexpr auto kLongestRenderWait = std::chrono::milliseconds(200);

bool isSilent(const int16_t* samples, uint32_t frames)
{
    return std::all_of(samples, samples + size_t(frames) * kChannels, [](int16_t sample) { return sample == 0; });
}

}

AudioQueueEngine::AudioQueueEngine(AudioQueueOutputCallback callback, void* userData,
    std::unique_ptr<AudioSink> sink, std::unique_ptr<AudioRateConverter> converter)
    : m_callback(callback)
    , m_userData(userData)
    , m_sink(std::move(sink))
    , m_converter(std::move(converter))
    , m_ring(m_sink->ringFrames())
{
}

AudioQueueEngine::~AudioQueueEngine()
{
    stop();
    joinThreads();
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
    // What playing the largest buffer needs is had now, not on an audio thread.
    const uint32_t frames = capacity / kBytesPerFrame;
    if (m_scaled.size() < size_t(frames) * kChannels)
        m_scaled.resize(size_t(frames) * kChannels);
    if (m_converter)
        m_converter->prepare(frames);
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
    // A feeding thread that ran dry takes it at once, not a period later;
    // one that has buffers to go on with is left asleep. Each side stores,
    // then steps the handshake and then looks at the other's store: the
    // later step sees all the earlier side did before its own, so at least
    // one of them sees the other and the thread either finds the buffer or
    // is woken. (A fence would do the same, but ThreadSanitizer cannot
    // follow fences.)
    m_handshake.fetch_add(1, std::memory_order_seq_cst);
    if (m_feederRanDry.load(std::memory_order_relaxed))
        m_ring.wakeWriter();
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
    joinThreads();
    if (!m_sink->start(m_ring))
        return kAudioQueueErrCannotStart;
    m_running.store(true);
    try {
        m_feeder = std::thread([this] { feed(); });
        m_renderer = std::thread([this] { render(); });
    } catch (const std::system_error&) {
        m_running.store(false);
        m_ring.wakeWriter();
        joinThreads();
        m_sink->stop();
        return kAudioQueueErrCannotStart;
    }
    return kAudioQueueNoError;
}

int32_t AudioQueueEngine::stop()
{
    // From the render callback itself the threads can only be told to end.
    if (m_renderer.get_id() == std::this_thread::get_id()) {
        m_running.store(false);
        m_ring.wakeWriter();
        return kAudioQueueNoError;
    }
    // The sink first: it fades out what the ring holds while the feeding
    // thread still tops it up; then the threads end.
    m_sink->stop();
    m_running.store(false);
    m_ring.wakeWriter();
    m_playedReady.release();
    joinThreads();
    m_queued.clear();
    m_played.clear();
    m_feeding = {};
    m_playingCount = 0;
    m_rendersDue.store(0);
    m_ring.clear();
    if (m_converter)
        m_converter->reset();
    return kAudioQueueNoError;
}

void AudioQueueEngine::joinThreads()
{
    if (m_feeder.joinable())
        m_feeder.join();
    if (m_renderer.joinable())
        m_renderer.join();
}

uint32_t AudioQueueEngine::leadFrames() const
{
    // The sink's lead is left even right after it has taken a period, as
    // a device's next period may come early; and two periods at least.
    const uint32_t period = m_ring.largestPeriod();
    return std::min(m_ring.capacityFrames(), std::max(m_sink->leadFrames() + period, 2 * period));
}

void AudioQueueEngine::feed()
{
    // Where the system refuses, normal priority still plays: the queued
    // buffers cover any delay up to their length.
    requestRealTimeScheduling();
    markAudioRealTimeThread();
    flushSubnormalsToZero();
    while (m_running.load()) {
        const bool handedBack = handBackPlayed();
        const bool filled = fillRing();
        if (!handedBack && !filled)
            m_ring.waitForRoom(kLongestFeedWait);
    }
}

bool AudioQueueEngine::handBackPlayed()
{
    bool any = false;
    const uint64_t read = m_ring.framesRead();
    const uint64_t silence = m_ring.silencePlayed();
    while (m_playingCount > 0) {
        const PlayingBuffer& playing = m_playing[m_playingHead];
        if (read < playing.ringEnd || silence < playing.silenceEnd)
            break;
        // The played fifo is as large as the queued one: it never overflows.
        m_handedBackAt.store(read, std::memory_order_relaxed);
        m_rendersDue.fetch_add(1, std::memory_order_release);
        m_played.push(playing.buffer);
        m_playedReady.release();
        m_playingHead = (m_playingHead + 1) % m_playing.size();
        --m_playingCount;
        any = true;
    }
    m_ring.setWakeAtSilence(m_playingCount > 0 ? m_playing[m_playingHead].silenceEnd : UINT64_MAX);
    if (m_rendersDue.load(std::memory_order_acquire) == 0)
        m_ring.reportSettled(read);
    return any;
}

bool AudioQueueEngine::fillRing()
{
    bool any = false;
    while (true) {
        if (!m_feeding.buffer) {
            m_feederRanDry.store(true, std::memory_order_relaxed);
            m_handshake.fetch_add(1, std::memory_order_seq_cst);
            AudioQueueBuffer* next = m_queued.front();
            if (!next)
                return any;
            m_feederRanDry.store(false, std::memory_order_relaxed);
            if (m_sink->keepsTime() && m_ring.holdsSilenceBeforeFrames())
                return any;
            m_queued.pop();
            beginFeeding(next);
            any = true;
            if (!m_feeding.buffer)
                continue;
        }
        const uint32_t readable = m_ring.framesReadable();
        const uint32_t lead = leadFrames();
        if (readable >= lead)
            return any;
        const uint32_t written = m_ring.write(m_feeding.samples, std::min(m_feeding.frames, lead - readable));
        if (written == 0)
            return any;
        any = true;
        m_feeding.samples += size_t(written) * kChannels;
        m_feeding.frames -= written;
        if (m_feeding.frames == 0)
            finishFeeding(0);
    }
}

void AudioQueueEngine::beginFeeding(AudioQueueBuffer* buffer)
{
    const int16_t* samples = static_cast<const int16_t*>(buffer->mAudioData);
    uint32_t frames = buffer->mAudioDataByteSize / kBytesPerFrame;
    const float volume = m_volume.load(std::memory_order_relaxed);
    if (volume != 1.0f) {
        for (size_t i = 0; i < size_t(frames) * kChannels; ++i)
            m_scaled[i] = int16_t(float(samples[i]) * volume);
        samples = m_scaled.data();
    }
    if (m_converter)
        frames = m_converter->convert(samples, frames, samples);
    m_feeding = { buffer, samples, frames };
    // A sink that keeps time plays silence by itself: a silent buffer is
    // held rather than written, and the feeding thread sleeps through it.
    if (m_sink->keepsTime() && isSilent(samples, frames)) {
        finishFeeding(m_ring.holdSilence(frames));
    } else if (frames == 0) {
        finishFeeding(0);
    }
}

void AudioQueueEngine::finishFeeding(uint64_t silenceEnd)
{
    const size_t tail = (m_playingHead + m_playingCount) % m_playing.size();
    m_playing[tail] = { m_feeding.buffer, m_ring.framesWritten(), silenceEnd };
    ++m_playingCount;
    m_feeding = {};
}

void AudioQueueEngine::render()
{
    markAudioRealTimeThread();
    flushSubnormalsToZero();
    while (m_running.load()) {
        AudioQueueBuffer* buffer = m_played.front();
        if (!buffer) {
            m_playedReady.try_acquire_for(kLongestRenderWait);
            continue;
        }
        m_played.pop();
        const uint64_t handedBackAt = m_handedBackAt.load(std::memory_order_relaxed);
        m_callback(m_userData, m_owner, buffer);
        if (m_rendersDue.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_ring.reportSettled(handedBackAt);
    }
}

}
