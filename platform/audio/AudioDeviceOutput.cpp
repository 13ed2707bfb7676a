// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioDeviceOutput.h"

#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioRing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace platform {
namespace {

constexpr int kChannels = 2;
// The rate of most records: where the device can play it, nothing converts.
constexpr double kPreferredRate = 44100;
// Long enough that the end of the sound is no click, short enough that the
// window closes at once.
constexpr double kFadeSeconds = 0.005;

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
// again would probe all host interfaces each time. A JACK server shows the
// program by its own name.
bool initialisePortAudio()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        silenceSoundServerMessages();
        PaJack_SetClientName("Solmira");
        initialised = Pa_Initialize() == paNoError;
    });
    return initialised;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string deviceName(PaDeviceIndex device)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    return std::string(Pa_GetHostApiInfo(info->hostApi)->name) + ": " + info->name;
}

bool playsStereo(PaDeviceIndex device)
{
    return Pa_GetDeviceInfo(device)->maxOutputChannels >= kChannels;
}

// A full name as listed, the name of a host interface (its default output:
// "JACK" is the JACK server, not ALSA's device of that name), or a device's
// own name, in any case.
PaDeviceIndex findDevice(const std::string& name)
{
    if (name.empty())
        return Pa_GetDefaultOutputDevice();
    const std::string wanted = lowered(name);
    for (PaDeviceIndex device = 0; device < Pa_GetDeviceCount(); ++device) {
        if (playsStereo(device) && lowered(deviceName(device)) == wanted)
            return device;
    }
    for (PaHostApiIndex api = 0; api < Pa_GetHostApiCount(); ++api) {
        const std::string apiName = lowered(Pa_GetHostApiInfo(api)->name);
        if (apiName == wanted || apiName.starts_with(wanted + " "))
            return Pa_GetHostApiInfo(api)->defaultOutputDevice;
    }
    for (PaDeviceIndex device = 0; device < Pa_GetDeviceCount(); ++device) {
        if (playsStereo(device) && lowered(Pa_GetDeviceInfo(device)->name) == wanted)
            return device;
    }
    return paNoDevice;
}

int renderDevice(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
    PaStreamCallbackFlags, void* deviceOutput)
{
    markAudioRealTimeThread();
    static_cast<AudioDeviceOutput*>(deviceOutput)->playFromDevice(static_cast<int16_t*>(output), uint32_t(frames));
    return paContinue;
}

PaStreamParameters outputParameters(PaDeviceIndex device)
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

std::vector<std::string> AudioDeviceOutput::names()
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::names");
    std::vector<std::string> names;
    if (!initialisePortAudio())
        return names;
    for (PaDeviceIndex device = 0; device < Pa_GetDeviceCount(); ++device) {
        if (playsStereo(device))
            names.push_back(deviceName(device));
    }
    return names;
}

bool AudioDeviceOutput::exists(const std::string& name)
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::exists");
    if (!initialisePortAudio())
        return false;
    const PaDeviceIndex device = findDevice(name);
    return device >= 0 && playsStereo(device);
}

AudioDeviceOutput* AudioDeviceOutput::open(const std::string& name)
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::open");
    // Outputs are never closed: a player's loading thread may still attach
    // to one while the process exits.
    static std::mutex mutex;
    static auto* opened = new std::map<std::string, AudioDeviceOutput*>;
    std::lock_guard lock(mutex);
    if (const auto found = opened->find(name); found != opened->end())
        return found->second;
    if (!initialisePortAudio())
        return nullptr;
    const PaDeviceIndex device = findDevice(name);
    if (device == paNoDevice || device < 0 || !playsStereo(device))
        return nullptr;
    const PaStreamParameters parameters = outputParameters(device);
    double rate = kPreferredRate;
    if (Pa_IsFormatSupported(nullptr, &parameters, rate) != paFormatIsSupported)
        rate = Pa_GetDeviceInfo(device)->defaultSampleRate;
    auto* output = new AudioDeviceOutput(name, nullptr, rate);
    PaStream* stream = nullptr;
    // However many frames the device asks for: a sound server's period is
    // its own choice.
    if (Pa_OpenStream(&stream, nullptr, &parameters, rate, paFramesPerBufferUnspecified, paClipOff,
            renderDevice, output)
            != paNoError
        || Pa_StartStream(stream) != paNoError) {
        if (stream)
            Pa_CloseStream(stream);
        delete output;
        return nullptr;
    }
    output->m_stream = stream;
    opened->emplace(name, output);
    std::thread([output] { output->watch(); }).detach();
    return output;
}

AudioDeviceOutput::AudioDeviceOutput(std::string name, void* stream, double sampleRate)
    : m_name(std::move(name))
    , m_stream(stream)
    , m_sampleRate(sampleRate)
    , m_fadeFrames(std::max(1u, uint32_t(sampleRate * kFadeSeconds)))
{
}

void AudioDeviceOutput::playFromDevice(int16_t* samples, uint32_t frames)
{
    m_deviceCalls.fetch_add(1, std::memory_order_relaxed);
    // Sequentially consistent with the watch's taking of the ring: either
    // the watch sees this call running, or this call sees the ring taken.
    m_inDeviceCall.store(true);
    if (m_lost.load())
        std::memset(samples, 0, size_t(frames) * kChannels * sizeof(int16_t));
    else
        play(samples, frames);
    m_inDeviceCall.store(false, std::memory_order_release);
}

void AudioDeviceOutput::play(int16_t* samples, uint32_t frames)
{
    const auto now = std::chrono::steady_clock::now();
    const auto lastLength = std::chrono::duration<double>(m_lastFrames / m_sampleRate);
    m_burst = now - m_lastCallback < lastLength / 4 ? m_burst + frames : frames;
    m_largestBurst = std::max(m_largestBurst, m_burst);
    m_lastCallback = now;
    m_lastFrames = frames;
    AudioRing* ring = m_ring.load(std::memory_order_acquire);
    if (!ring) {
        std::memset(samples, 0, size_t(frames) * kChannels * sizeof(int16_t));
    } else {
        ring->notePeriod(m_largestBurst);
        ring->play(samples, frames);
    }
    if (ring && m_fading.load(std::memory_order_acquire)) {
        for (uint32_t frame = 0; frame < frames; ++frame) {
            const float gain = float(m_fadeLeft) / float(m_fadeFrames);
            samples[2 * frame] = int16_t(float(samples[2 * frame]) * gain);
            samples[2 * frame + 1] = int16_t(float(samples[2 * frame + 1]) * gain);
            m_fadeLeft -= m_fadeLeft > 0;
        }
        if (m_fadeLeft == 0) {
            m_ring.store(nullptr, std::memory_order_relaxed);
            m_fading.store(false, std::memory_order_release);
        }
    }
}

void AudioDeviceOutput::attach(AudioRing& ring)
{
    m_ring.store(&ring, std::memory_order_release);
}

void AudioDeviceOutput::detach(AudioRing& ring)
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::detach");
    if (m_ring.load(std::memory_order_acquire) != &ring)
        return;
    m_fadeLeft = m_fadeFrames;
    m_fading.store(true, std::memory_order_release);
    // Where the device stopped calling (a sound server went away), the
    // watch plays the ring on within moments, and ends the fade: aborting
    // a stream whose JACK server is gone can wait for ever.
    while (m_fading.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}
