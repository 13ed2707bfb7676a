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
// The sink wakes the render thread whenever it takes frames, and stop()
// wakes it at once; this only bounds its sleep should a sink stall.
constexpr auto kLongestWait = std::chrono::milliseconds(20);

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
    // What playing the largest buffer needs is had now, not on the render thread.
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
    return m_fifo.push(buffer) ? kAudioQueueNoError : kAudioQueueErrQueueFull;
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
    if (m_thread.joinable())
        m_thread.join();
    if (!m_sink->start(m_ring))
        return kAudioQueueErrCannotStart;
    m_running.store(true);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        m_running.store(false);
        m_sink->stop();
        return kAudioQueueErrCannotStart;
    }
    return kAudioQueueNoError;
}

int32_t AudioQueueEngine::stop()
{
    m_running.store(false);
    if (m_thread.joinable()) {
        // From the render callback itself the thread can only be told to end.
        if (m_thread.get_id() == std::this_thread::get_id())
            return kAudioQueueNoError;
        m_ring.wakeWriter();
        m_thread.join();
    }
    m_sink->stop();
    m_fifo.clear();
    m_ring.clear();
    if (m_converter)
        m_converter->reset();
    return kAudioQueueNoError;
}

void AudioQueueEngine::run()
{
    markAudioRealTimeThread();
    flushSubnormalsToZero();
    while (m_running.load()) {
        AudioQueueBuffer* buffer = m_fifo.front();
        if (!buffer) {
            // The callback kept its buffer back: the sink plays silence,
            // and the thread looks again when the sink next takes frames.
            m_ring.waitForRoom(kLongestWait);
            continue;
        }
        if (!play(*buffer))
            return;
        m_fifo.pop();
        if (!m_running.load())
            return;
        m_callback(m_userData, m_owner, buffer);
    }
}

bool AudioQueueEngine::play(const AudioQueueBuffer& buffer)
{
    const int16_t* samples = static_cast<const int16_t*>(buffer.mAudioData);
    uint32_t frames = buffer.mAudioDataByteSize / kBytesPerFrame;
    const float volume = m_volume.load(std::memory_order_relaxed);
    if (volume != 1.0f) {
        for (size_t i = 0; i < size_t(frames) * kChannels; ++i)
            m_scaled[i] = int16_t(float(samples[i]) * volume);
        samples = m_scaled.data();
    }
    if (m_converter)
        frames = m_converter->convert(samples, frames, samples);
    return pushToSink(samples, frames);
}

bool AudioQueueEngine::pushToSink(const int16_t* samples, uint32_t frames)
{
    uint32_t pushed = 0;
    while (true) {
        pushed += m_ring.write(samples + size_t(pushed) * kChannels, frames - pushed);
        if (pushed == frames)
            return true;
        if (!m_running.load())
            return false;
        m_ring.waitForRoom(kLongestWait);
    }
}

}
