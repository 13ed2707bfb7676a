// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioPlayer.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioFile.h"
#include "audio/TTAudioRender.h"
#include "audio/TTLowPassFilter.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioRealTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr double kSampleBufferSeconds = 0.5;
constexpr double kQueueBufferSeconds = 0.12;
// For scratching: a finger's move is heard within a few of these.
constexpr uint32_t kLowLatencyQueueBufferFrames = 256;
constexpr float kFullVolume = 1.0f;

}

std::shared_ptr<TTAudioPlayer> TTAudioPlayer::create(const std::string& filename)
{
    return std::shared_ptr<TTAudioPlayer>(new TTAudioPlayer(filename));
}

TTAudioPlayer::TTAudioPlayer(const std::string& filename)
    : m_audioFilename(filename)
{
    // A new player starts still, whatever the last one was doing. No queue
    // plays yet, so nothing renders meanwhile.
    TTAudioEngineState& engine = audioEngineState();
    engine.audioSpeed.store(0, relaxed);
    engine.audioCurrentSpeed.store(0, relaxed);
    engine.lastSample[0].store(0, relaxed);
    engine.lastSample[1].store(0, relaxed);
}

TTAudioPlayer::~TTAudioPlayer()
{
    // The queue goes first: once it has stopped, nothing reads the sample
    // buffer or the reader any more.
    stop();
    m_queue.reset();
}

bool TTAudioPlayer::load()
{
    platform::assertNotOnAudioRealTimeThread("TTAudioPlayer::load");
    m_isLoaded.store(false);
    m_playing.store(true);
    try {
        std::thread([self = shared_from_this()] { self->runLoadingThread(); }).detach();
    } catch (const std::system_error&) {
        m_playing.store(false);
        return false;
    }
    m_isLoaded.wait(false, std::memory_order_acquire);
    return m_playing.load();
}

void TTAudioPlayer::runLoadingThread()
{
    if (!setUp())
        m_playing.store(false);
    // Every path ends here, so load() returns after any failure too.
    m_isLoaded.store(true, std::memory_order_release);
    m_isLoaded.notify_all();
    // Holds the player until it stops, asleep: woken by stop() alone.
    m_playing.wait(true);
}

bool TTAudioPlayer::setUp()
{
    m_audioFile = std::make_unique<TTAudioFile>(m_audioFilename);
    if (!m_audioFile->isLoaded())
        return printAlert("TTAudioFile", 0);
    m_fileFormat = m_audioFile->format();
    TTAudioEngineState& engine = audioEngineState();
    engine.filesize.store(m_audioFile->bytesInFile(), relaxed);
    TTLowPassFilter::reset(engine.filter, m_fileFormat.mSampleRate);
    if (!makeAudioBuffer())
        return printAlert("allocateAudioBuffer(0)", 0);
    if (!openOutput())
        return false;
    return startOutput();
}

bool TTAudioPlayer::makeAudioBuffer()
{
    m_audioBufferSize = uint32_t(m_fileFormat.mSampleRate * m_fileFormat.mBytesPerFrame * kSampleBufferSeconds);
    std::unique_ptr<TTAudioBuffer> buffer(new (std::nothrow) TTAudioBuffer);
    if (!buffer)
        return false;
    // Zeroed: the buffer starts as silence.
    buffer->allocation.reset(new (std::nothrow) int16_t[m_audioBufferSize / sizeof(int16_t)]());
    if (!buffer->allocation)
        return false;
    buffer->samples = buffer->allocation.get();
    buffer->byteLength = m_audioBufferSize;
    buffer->file = m_audioFile.get();
    buffer->sampleCount = m_audioBufferSize / m_fileFormat.mChannelsPerFrame;
    m_audioBuffer = std::move(buffer);
    setCurrentBuffer(m_audioBuffer.get());
    return true;
}

bool TTAudioPlayer::openOutput()
{
    m_queueFormat = AudioStreamBasicDescription {};
    m_queueFormat.mSampleRate = m_fileFormat.mSampleRate;
    m_queueFormat.mFormatID = kAudioFormatLinearPCM;
    m_queueFormat.mFormatFlags = m_fileFormat.mFormatFlags;
    m_queueFormat.mFramesPerPacket = 1;
    m_queueFormat.mChannelsPerFrame = 2;
    m_queueFormat.mBytesPerFrame = 2 * m_queueFormat.mChannelsPerFrame;
    m_queueFormat.mBytesPerPacket = m_queueFormat.mBytesPerFrame * m_queueFormat.mFramesPerPacket;
    m_queueFormat.mBitsPerChannel = m_queueFormat.mBytesPerFrame / m_queueFormat.mChannelsPerFrame * 8;
    const uint32_t bufferFrames = platform::AudioOutput::isLowLatency()
        ? kLowLatencyQueueBufferFrames
        : uint32_t(m_queueFormat.mSampleRate * kQueueBufferSeconds);
    m_queueBufferSize = m_queueFormat.mBytesPerFrame * bufferFrames;

    int32_t status = platform::kAudioQueueNoError;
    m_queue = platform::AudioQueue::newOutput(m_queueFormat, TTAudioRender, this, status);
    if (!m_queue)
        return printAlert("AudioQueueNewOutput", status);
    // Both speeds are 0 here, so each buffer is queued full of silence:
    // 0.36 s of it before the queue starts.
    for (platform::AudioQueueBuffer*& buffer : m_queueBuffers) {
        m_queue->allocateBuffer(m_queueBufferSize, buffer);
        if (buffer)
            TTAudioRender(this, m_queue.get(), buffer);
    }
    return true;
}

bool TTAudioPlayer::startOutput()
{
    m_queue->setVolume(kFullVolume);
    const int32_t status = m_queue->start();
    m_queue->setVolume(kFullVolume);
    if (status != platform::kAudioQueueNoError)
        return printAlert("AudioQueueStart", status);
    return true;
}

void TTAudioPlayer::stop()
{
    m_playing.store(false);
    m_playing.notify_all();
    if (m_queue)
        m_queue->stop();
}

void TTAudioPlayer::setRepeats(bool repeats)
{
    audioEngineState().audioRepeats.store(repeats, relaxed);
}

void TTAudioPlayer::setSpeed(float speed)
{
    std::atomic<float>& target = audioEngineState().audioSpeed;
    if (target.load(relaxed) != speed)
        target.store(speed, relaxed);
}

float TTAudioPlayer::positionInFile()
{
    const TTAudioBuffer* buffer = currentBuffer();
    const uint64_t filesize = audioEngineState().filesize.load(relaxed);
    // No buffer yet, or an empty record: the arm rests at the start.
    if (!buffer || filesize == 0)
        return 0;
    const float bytes = float(buffer->bytePosition.load(relaxed)) - float(buffer->byteLength)
        + 2 * buffer->sampleIndex.load(relaxed);
    // In the silence after the end the window stands for what lies past the
    // end; the arm stays at the end.
    return std::min(bytes / float(filesize), 1.0f);
}

void TTAudioPlayer::setCutoff(float knobValue)
{
    audioEngineState().filter.cutoff.store(TTLowPassFilter::cutoffForKnob(knobValue, m_queueFormat.mSampleRate), relaxed);
}

float TTAudioPlayer::cutoff() const
{
    return TTLowPassFilter::knobForCutoff(audioEngineState().filter.cutoff.load(relaxed), m_queueFormat.mSampleRate);
}

void TTAudioPlayer::setResonance(float knobValue)
{
    audioEngineState().filter.resonance.store(TTLowPassFilter::resonanceForKnob(knobValue), relaxed);
}

float TTAudioPlayer::resonance() const
{
    return TTLowPassFilter::knobForResonance(audioEngineState().filter.resonance.load(relaxed));
}

void TTAudioPlayer::setEffects(bool effectsOn)
{
    audioEngineState().filter.effectsOn.store(effectsOn, relaxed);
}

bool TTAudioPlayer::areEffectsOn() const
{
    return audioEngineState().filter.effectsOn.load(relaxed);
}

bool TTAudioPlayer::printAlert(const char* label, int32_t status)
{
    platform::assertNotOnAudioRealTimeThread("TTAudioPlayer::printAlert");
    std::printf("Couldn't open audiofile in function: %s %d\n", label, int(status));
    // Standard output is a pipe or a file under a desktop session: unflushed,
    // the line would only show when the program ends.
    std::fflush(stdout);
    return false;
}
