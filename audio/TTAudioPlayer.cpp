// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioPlayer.h"

#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioFile.h"
#include "audio/TTAudioRender.h"
#include "audio/TTDecodeAhead.h"
#include "audio/TTLowPassFilter.h"
#include "audio/TTSincKernel.h"
#include "platform/ThreadRuleCheck.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioRealTime.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr double kSampleBufferSeconds = 0.5;
constexpr double kQueueBufferSeconds = 0.12;
// For scratching: a finger's move is heard within a few of these.
constexpr uint32_t kLowLatencyQueueBufferFrames = 64;
constexpr float kFullVolume = 1.0f;
// An output reopened in the middle of the music starts with a ramp this long,
// so the first sound is no click.
constexpr double kReopenFadeSeconds = 0.005;

// The players that are playing: their outputs may render into the engine's
// state. At most one, when the players are made as TTAudioEngineState.h
// says.
std::atomic<int> playersPlaying { 0 };

uint32_t queueBufferFrames(double sampleRate)
{
    return platform::AudioOutput::isLowLatency() ? kLowLatencyQueueBufferFrames
                                                 : uint32_t(sampleRate * kQueueBufferSeconds);
}

}

std::shared_ptr<TTAudioPlayer> TTAudioPlayer::create(const std::string& filename)
{
    platform::checkThreadRule(playersPlaying.load() == 0, "TTAudioPlayer::create",
        "was called while another player plays: stop the old player before making the new one");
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
    engine.audioSpeedByHand.store(false, relaxed);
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
    playersPlaying.fetch_add(1);
    try {
        std::thread([self = shared_from_this()] { self->runLoadingThread(); }).detach();
    } catch (const std::system_error&) {
        markStopped();
        return false;
    }
    m_isLoaded.wait(false, std::memory_order_acquire);
    return m_playing.load();
}

void TTAudioPlayer::runLoadingThread()
{
    pthread_setname_np(pthread_self(), "solmira-loading");
    if (!setUp())
        markStopped();
    // Every path ends here, so load() returns after any failure too.
    m_isLoaded.store(true, std::memory_order_release);
    m_isLoaded.notify_all();
    decodeAheadUntilStopped();
}

void TTAudioPlayer::decodeAheadUntilStopped()
{
    // Holds the player until it stops. The wake-up word is read before
    // `playing`, so a stop between the two is never slept through.
    for (;;) {
        const uint32_t seen = m_loaderWake.load();
        if (!m_playing.load())
            return;
        if (!m_decodeAhead->decodeNext())
            m_loaderWake.wait(seen);
    }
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
    m_decodeAhead = TTDecodeAhead::create(*m_audioFile, m_loaderWake);
    if (!m_decodeAhead || !makeAudioBuffer())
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
    // Interpolation reads frames either side of the window: it gets margins.
    const bool interpolates = audioEngineState().resampler.load(relaxed) == TTResampler::sinc;
    if (interpolates)
        TTSincKernel::prepare();
    const uint32_t margin = interpolates ? 2 * uint32_t(TTSincKernel::kReach) : 0;
    // Zeroed here, so the render thread never meets a page not yet in memory.
    buffer->allocation.reset(new (std::nothrow) int16_t[m_audioBufferSize / sizeof(int16_t) + 2 * margin]());
    if (!buffer->allocation)
        return false;
    buffer->marginSamples = margin;
    buffer->samples = buffer->allocation.get() + margin;
    buffer->byteLength = m_audioBufferSize;
    buffer->file = m_decodeAhead.get();
    buffer->sampleCount = m_audioBufferSize / m_fileFormat.mChannelsPerFrame;
    // The record's first window, in place before anything plays: a first
    // start or a first stroke then sounds at once, as any later one does,
    // instead of running through half a second of silence (and ramping up
    // unheard) before the first refill reached the record. The position
    // starts at the record's first frame.
    m_decodeAhead->prepareRead(buffer->byteLength + margin * uint32_t(sizeof(int16_t)), 0);
    TTAudioRefillForward(*buffer, audioEngineState().audioRepeats.load(relaxed));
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
    m_queueBufferSize = m_queueFormat.mBytesPerFrame * queueBufferFrames(m_queueFormat.mSampleRate);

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

void TTAudioPlayer::markStopped()
{
    if (m_playing.exchange(false))
        playersPlaying.fetch_sub(1);
}

void TTAudioPlayer::stop()
{
    markStopped();
    m_loaderWake.fetch_add(1);
    m_loaderWake.notify_all();
    if (m_queue)
        m_queue->stop();
}

bool TTAudioPlayer::isDecodedAhead() const
{
    return m_decodeAhead && m_decodeAhead->isAhead();
}

bool TTAudioPlayer::reopenOutput()
{
    platform::assertNotOnAudioRealTimeThread("TTAudioPlayer::reopenOutput");
    if (!m_playing.load() || !m_queue)
        return false;
    // The device fades the old queue out as it stops; once stopped, nothing
    // renders, so the render state may be primed from here.
    m_queue->stop();
    m_queue.reset();
    m_queueBuffers = {};
    if (openOutput()) {
        fadeInFirstBuffer();
        if (startOutput())
            return true;
    }
    stop();
    return false;
}

void TTAudioPlayer::fadeInFirstBuffer()
{
    platform::AudioQueueBuffer* first = m_queueBuffers.front();
    if (!first)
        return;
    auto* samples = static_cast<int16_t*>(first->mAudioData);
    const uint32_t frames = first->mAudioDataByteSize / m_queueFormat.mBytesPerFrame;
    const uint32_t fadeFrames = std::min(frames, std::max(1u, uint32_t(m_queueFormat.mSampleRate * kReopenFadeSeconds)));
    for (uint32_t frame = 0; frame < fadeFrames; ++frame) {
        const float gain = float(frame) / float(fadeFrames);
        samples[2 * frame] = int16_t(float(samples[2 * frame]) * gain);
        samples[2 * frame + 1] = int16_t(float(samples[2 * frame + 1]) * gain);
    }
}

double TTAudioPlayer::queuedSeconds(double sampleRate)
{
    return sampleRate > 0 ? double(std::tuple_size_v<decltype(m_queueBuffers)>) * queueBufferFrames(sampleRate) / sampleRate : 0;
}

double TTAudioPlayer::queuedSeconds() const
{
    if (!m_queue || m_queueFormat.mSampleRate <= 0)
        return 0;
    return double(m_queueBuffers.size()) * m_queueBufferSize / m_queueFormat.mBytesPerFrame / m_queueFormat.mSampleRate;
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

void TTAudioPlayer::setFollowsHand(bool byHand)
{
    audioEngineState().audioSpeedByHand.store(byHand, relaxed);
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
