#include "platform/audio/AudioDeviceSink.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioRing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

constexpr int kChannels = 2;
// Frames per device callback: small, because each one is latency.
constexpr unsigned long kDeviceFrames = 128;
// The ring holds at most this much audio beyond the device's own buffer:
// two device periods at least, so that a refill inside the render callback
// never leaves the device without frames.
constexpr double kRingSeconds = 0.006;

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...)
{
}

void ignoreJackMessage(const char*)
{
}

// PortAudio probes ALSA and JACK when it starts; on a machine without a
// sound card or a JACK server both print pages of errors on stderr. The
// program says in one line of its own that it plays without sound instead.
void silenceSoundServerMessages()
{
    snd_lib_error_set_handler(ignoreAlsaMessage);
    jack_set_error_function(ignoreJackMessage);
    jack_set_info_function(ignoreJackMessage);
    setenv("JACK_NO_START_SERVER", "1", 0);
}

// PortAudio is started once for the process and left running: starting it
// again for every record would probe all host interfaces each time.
bool initialisePortAudio()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        silenceSoundServerMessages();
        initialised = Pa_Initialize() == paNoError;
    });
    return initialised;
}

// PortAudio's real-time callback: copies the frames that are ready and plays
// silence for the rest; it never waits for the render thread. Taking frames
// wakes the render thread to refill the ring (see AudioRing::read).
int renderDevice(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
    PaStreamCallbackFlags, void* ringField)
{
    markAudioRealTimeThread();
    auto* samples = static_cast<int16_t*>(output);
    AudioRing* ring = static_cast<std::atomic<AudioRing*>*>(ringField)->load(std::memory_order_acquire);
    const uint32_t ready = ring ? ring->read(samples, uint32_t(frames)) : 0;
    std::memset(samples + size_t(ready) * kChannels, 0, (frames - ready) * kChannels * sizeof(int16_t));
    return paContinue;
}

PaStreamParameters outputParameters(int device)
{
    PaStreamParameters parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.device = device;
    parameters.channelCount = kChannels;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowOutputLatency;
    return parameters;
}

}

std::unique_ptr<AudioDeviceSink> AudioDeviceSink::open(double streamRate)
{
    assertNotOnAudioRealTimeThread("AudioDeviceSink::open");
    if (!initialisePortAudio())
        return nullptr;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice)
        return nullptr;
    const PaStreamParameters parameters = outputParameters(device);
    double rate = streamRate;
    if (Pa_IsFormatSupported(nullptr, &parameters, streamRate) != paFormatIsSupported)
        rate = Pa_GetDeviceInfo(device)->defaultSampleRate;
    std::unique_ptr<AudioDeviceSink> sink(new AudioDeviceSink(device, rate));
    if (!sink->openStream())
        return nullptr;
    return sink;
}

AudioDeviceSink::AudioDeviceSink(int device, double sampleRate)
    : m_device(device)
    , m_sampleRate(sampleRate)
{
}

AudioDeviceSink::~AudioDeviceSink()
{
    stop();
}

uint32_t AudioDeviceSink::ringFrames() const
{
    return std::max(uint32_t(2 * kDeviceFrames), uint32_t(m_sampleRate * kRingSeconds));
}

bool AudioDeviceSink::openStream()
{
    const PaStreamParameters parameters = outputParameters(m_device);
    PaStream* stream = nullptr;
    const PaError error = Pa_OpenStream(&stream, nullptr, &parameters, m_sampleRate, kDeviceFrames, paClipOff,
        renderDevice, &m_ring);
    if (error != paNoError)
        return false;
    m_stream = stream;
    return true;
}

bool AudioDeviceSink::start(AudioRing& ring)
{
    assertNotOnAudioRealTimeThread("AudioDeviceSink::start");
    m_ring.store(&ring, std::memory_order_release);
    if (!m_stream && !openStream())
        return false;
    return Pa_StartStream(m_stream) == paNoError;
}

void AudioDeviceSink::stop()
{
    assertNotOnAudioRealTimeThread("AudioDeviceSink::stop");
    if (!m_stream)
        return;
    // Abort rather than stop: what is still in the device is dropped, and
    // PortAudio returns only once its callback has finished.
    Pa_AbortStream(m_stream);
    Pa_CloseStream(m_stream);
    m_stream = nullptr;
    m_ring.store(nullptr, std::memory_order_release);
}

}
