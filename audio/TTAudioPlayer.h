// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioBuffer.h"
#include "audio/TTAudioEngineState.h"
#include "audio/TTEffectsDelegate.h"
#include "motion/TTSpeedHandlerAudioDelegate.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioStreamBasicDescription.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TTAudioFile;
class TTDecodeAhead;

// Plays one record through the audio queue at a speed that follows its
// target in small steps, forwards and backwards, refilling a half-second
// sample buffer from the record as its loading thread decodes it ahead into
// memory (the render never touches the file); runs the low-pass filter over
// each output buffer while the effects are on. The speeds, the repeat flag,
// the record length, the smoothing state and the filter are engine-wide
// (TTAudioEngineState): a new player takes them over and resets them.
//
// Ownership: the deck's controller owns the player, the speed handler holds a
// reference, and the loading thread holds one while it runs; so the player
// is always made through create().
class TTAudioPlayer final : public TTSpeedHandlerAudioDelegate,
                            public TTEffectsDelegate,
                            public std::enable_shared_from_this<TTAudioPlayer> {
public:
    // Keeps the path and resets the engine-wide speeds and smoothing state;
    // opens nothing. Main thread. Stop the old player before making the new
    // one: the reset writes what the old one's render may still be writing
    // (TTAudioEngineState.h). The builds that check thread rules abort when
    // another player is still playing.
    static std::shared_ptr<TTAudioPlayer> create(const std::string& filename);
    ~TTAudioPlayer() override;
    TTAudioPlayer(const TTAudioPlayer&) = delete;
    TTAudioPlayer& operator=(const TTAudioPlayer&) = delete;

    // Opens the record on the loading thread and starts playing; blocks the
    // caller until the set-up is done, and no longer. True if the player is
    // playing. Call once. Main thread.
    bool load();
    // Stops playing and stops the output at once, discarding what is queued.
    // Harmless when repeated or after a failed load. Main thread.
    void stop();
    // At the end of the record, continue from its start. Main thread.
    void setRepeats(bool repeats);
    // Plays on through the output and at the latency chosen now: the old
    // output fades out, and the new one fades in from where the record is.
    // False when no output could be made; the player has stopped then.
    // Main thread, while playing.
    bool reopenOutput();
    // How long the sound queued in front of the output lasts at the latency
    // chosen now, for a record at `sampleRate`.
    static double queuedSeconds(double sampleRate);
    // How long the sound this player queues in front of its output lasts.
    // Main thread.
    double queuedSeconds() const;

    // The target speed (1 as recorded, 0 still, negative backwards). Main thread.
    void setSpeed(float speed) override;
    // Whether a hand sets the speed: the render then follows it quickly. Main thread.
    void setFollowsHand(bool byHand) override;
    // Byte offset of the frame being played over the record's length. Any thread.
    float positionInFile() override;

    // The sample buffer in use and the output format; the render callback's.
    // The buffer is handed over with release and acquire, so the motion
    // thread that finds it through positionInFile also sees its set-up.
    TTAudioBuffer* currentBuffer() const { return m_currentBuffer.load(std::memory_order_acquire); }
    void setCurrentBuffer(TTAudioBuffer* buffer) { m_currentBuffer.store(buffer, std::memory_order_release); }
    const AudioStreamBasicDescription& queueFormat() const { return m_queueFormat; }

    // The filter's knobs, 0 ... 1 each. Main thread; they take effect at the
    // next filtered output buffer.
    void setCutoff(float knobValue);
    float cutoff() const;
    void setResonance(float knobValue);
    float resonance() const;
    void setEffects(bool effectsOn) override;
    bool areEffectsOn() const;

    // How the record is read between its frames: as chosen when it was
    // loaded, whatever is chosen since. Any thread, once load has returned.
    TTResampler resampler() const
    {
        const TTAudioBuffer* buffer = currentBuffer();
        return buffer && buffer->marginSamples > 0 ? TTResampler::sinc : TTResampler::nearest;
    }

    bool isPlaying() const { return m_playing.load(std::memory_order_relaxed); }
    // Whether the loading thread has the record in memory around the play
    // position, as far ahead and behind as it keeps it. Any thread, once
    // load has returned.
    bool isDecodedAhead() const;

    // Writes "Couldn't open audiofile in function: <label> <status>" on
    // standard output; answers false. Never on the audio queue's thread.
    static bool printAlert(const char* label, int32_t status);

private:
    explicit TTAudioPlayer(const std::string& filename);

    // The loading thread: set-up, then decoding ahead of the play position
    // until the player stops.
    void runLoadingThread();
    void decodeAheadUntilStopped();
    bool setUp();
    bool makeAudioBuffer();
    bool openOutput();
    bool startOutput();
    void fadeInFirstBuffer();
    // Every way a player stops playing ends here, once.
    void markStopped();

    std::string m_audioFilename;
    std::unique_ptr<TTAudioFile> m_audioFile;
    // Reads m_audioFile, so it goes first.
    std::unique_ptr<TTDecodeAhead> m_decodeAhead;
    AudioStreamBasicDescription m_fileFormat;
    AudioStreamBasicDescription m_queueFormat;
    std::array<platform::AudioQueueBuffer*, 3> m_queueBuffers {};
    std::unique_ptr<TTAudioBuffer> m_audioBuffer;
    std::atomic<TTAudioBuffer*> m_currentBuffer { nullptr };
    uint32_t m_queueBufferSize { 0 };
    uint32_t m_audioBufferSize { 0 };
    std::unique_ptr<platform::AudioQueue> m_queue;
    // Set by the loading thread when its set-up is over (with release, so the
    // waiting thread sees the formats and the queue it made).
    std::atomic<bool> m_isLoaded { false };
    std::atomic<bool> m_playing { false };
    // Bumped and notified by every read of the render (the loader has work)
    // and by stop (the loader ends); the loading thread sleeps on it.
    std::atomic<uint32_t> m_loaderWake { 0 };
};
