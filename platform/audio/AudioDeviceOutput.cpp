// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioDeviceOutput.h"

#include "platform/Mutex.h"
#include "platform/audio/AudioRealTime.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioThreadScheduling.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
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
#include <set>
#include <thread>

namespace platform {
namespace {

constexpr int kChannels = 2;
// The rate of most records: where the device can play it, nothing converts.
constexpr double kPreferredRate = 44100;
// Long enough that the end of the sound is no click, short enough that the
// window closes at once.
constexpr double kFadeSeconds = 0.005;
// Callbacks that show a device's period, even one a server hands over in
// pieces, and the longest the first record waits for them.
constexpr uint64_t kCallbacksToLearnFrom = 8;
constexpr auto kLongestWaitToLearn = std::chrono::milliseconds(400);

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

// Threads take the name of the thread that makes them: those PortAudio
// and the sound server's library make for the output are named for it
// (not for the loading thread that happens to open it), so that ps, top
// and a debugger tell them apart from the program's own.
class OutputThreadsNamed {
public:
    OutputThreadsNamed()
    {
        pthread_getname_np(pthread_self(), m_name, sizeof m_name);
        pthread_setname_np(pthread_self(), "solmira-output");
    }
    ~OutputThreadsNamed() { pthread_setname_np(pthread_self(), m_name); }
    OutputThreadsNamed(const OutputThreadsNamed&) = delete;
    OutputThreadsNamed& operator=(const OutputThreadsNamed&) = delete;

private:
    char m_name[16] {};
};

// The device's callback thread, once: it renders, and is the one thread
// whose delay is heard. It is marked real-time, the filter it runs must not
// slow down on the subnormal floats its history decays into, and a person
// finds it by its name; none of that changes from period to period.
void prepareSoundThread()
{
    thread_local bool prepared = false;
    if (!prepared) {
        markAudioRealTimeThread();
        flushSubnormalsToZero();
        pthread_setname_np(pthread_self(), "solmira-sound");
        prepared = true;
    }
}

// PortAudio is started once for the process and left running: starting it
// again would probe all host interfaces each time. A JACK server shows the
// program by its own name.
bool initialisePortAudio()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        const OutputThreadsNamed named;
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

// The outputs opened so far, by the name asked for.
struct OpenedOutputs {
    Mutex mutex;
    std::map<std::string, AudioDeviceOutput*> byName SOLMIRA_GUARDED_BY(mutex);
};

OpenedOutputs& openedOutputs()
{
    // Never destroyed: a player's loading thread may still look an output
    // up while the process exits.
    static auto* outputs = new OpenedOutputs;
    return *outputs;
}

int renderDevice(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
    PaStreamCallbackFlags, void* deviceOutput)
{
    // The queue renders in here.
    prepareSoundThread();
    // Which thread plays, for a person to check its priority; the system
    // call once per thread, not per period.
    thread_local const int thisThread = currentThreadId();
    static_cast<AudioDeviceOutput*>(deviceOutput)->noteCallbackThread(thisThread);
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
    // Outputs are closed only when the user picks another: a player's
    // loading thread may still attach to one while the process exits.
    OpenedOutputs& outputs = openedOutputs();
    MutexLock lock(outputs.mutex);
    if (const auto found = outputs.byName.find(name); found != outputs.byName.end())
        return found->second;
    if (!initialisePortAudio())
        return nullptr;
    const PaDeviceIndex device = findDevice(name);
    if (device == paNoDevice || device < 0 || !playsStereo(device))
        return nullptr;
    // The same device by another name ("" for the default, "jack", its full
    // name) is the same output: a device plays one stream of the program's.
    for (const auto& [otherName, other] : outputs.byName) {
        if (other->m_name == deviceName(device)) {
            outputs.byName.emplace(name, other);
            return other;
        }
    }
    const PaStreamParameters parameters = outputParameters(device);
    double rate = kPreferredRate;
    if (Pa_IsFormatSupported(nullptr, &parameters, rate) != paFormatIsSupported)
        rate = Pa_GetDeviceInfo(device)->defaultSampleRate;
    auto* output = new AudioDeviceOutput(nullptr, rate);
    PaStream* stream = nullptr;
    const OutputThreadsNamed named;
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
    output->m_name = deviceName(device);
    output->awaitFirstPeriods();
    // The render runs on the device's callback thread, which the device
    // library made: it is asked real-time priority for once it is known.
    if (output->callbackThread() != 0)
        requestRealTimeScheduling(output->callbackThread());
    outputs.byName.emplace(name, output);
    output->m_watch = std::thread([output] { output->watch(); });
    return output;
}

AudioDeviceOutput* AudioDeviceOutput::opened(const std::string& name)
{
    OpenedOutputs& outputs = openedOutputs();
    MutexLock lock(outputs.mutex);
    const auto found = outputs.byName.find(name);
    return found == outputs.byName.end() ? nullptr : found->second;
}

void AudioDeviceOutput::closeUnusedExcept(const std::string& name)
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::closeUnusedExcept");
    OpenedOutputs& outputs = openedOutputs();
    MutexLock lock(outputs.mutex);
    const auto keptEntry = outputs.byName.find(name);
    const AudioDeviceOutput* kept = keptEntry == outputs.byName.end() ? nullptr : keptEntry->second;
    std::set<AudioDeviceOutput*> unused;
    for (auto entry = outputs.byName.begin(); entry != outputs.byName.end();) {
        AudioDeviceOutput* output = entry->second;
        if (output == kept || output->m_source.load(std::memory_order_acquire)) {
            ++entry;
            continue;
        }
        unused.insert(output);
        entry = outputs.byName.erase(entry);
    }
    for (AudioDeviceOutput* output : unused) {
        output->m_closing.store(true);
        output->m_watch.join();
        Pa_CloseStream(output->m_stream);
        // Once the stream is closed its callback has ended for good.
        delete output;
    }
}

void AudioDeviceOutput::noteCallbackThread(int thread)
{
    m_callbackThread.store(thread, std::memory_order_relaxed);
}

double AudioDeviceOutput::latencySeconds() const
{
    const PaStreamInfo* info = Pa_GetStreamInfo(m_stream);
    return info ? info->outputLatency : 0;
}

AudioDeviceOutput::AudioDeviceOutput(void* stream, double sampleRate)
    : m_stream(stream)
    , m_sampleRate(sampleRate)
    , m_fadeFrames(std::max(1u, uint32_t(sampleRate * kFadeSeconds)))
{
}

void AudioDeviceOutput::awaitFirstPeriods() const
{
    const auto deadline = std::chrono::steady_clock::now() + kLongestWaitToLearn;
    while (m_periods.load(std::memory_order_acquire) < kCallbacksToLearnFrom && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AudioDeviceOutput::notePeriod(uint32_t frames)
{
    // Learnt from the first calls, and again when the device asks for
    // another count (a server given a new period); in between the callback
    // reads no clock.
    if (frames == m_lastFrames && m_periods.load(std::memory_order_relaxed) >= kCallbacksToLearnFrom)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto lastLength = std::chrono::duration<double>(m_lastFrames / m_sampleRate);
    m_burst = now - m_lastCallback < lastLength / 4 ? m_burst + frames : frames;
    if (m_burst > m_largestBurst.load(std::memory_order_relaxed))
        m_largestBurst.store(m_burst, std::memory_order_relaxed);
    m_lastCallback = now;
    m_lastFrames = frames;
}

void AudioDeviceOutput::playFromDevice(int16_t* samples, uint32_t frames)
{
    notePeriod(frames);
    // Sequentially consistent with the watch's taking of the source: either
    // the watch sees this call running, or this call sees the source taken.
    m_inDeviceCall.store(true);
    if (m_lost.load())
        std::memset(samples, 0, size_t(frames) * kChannels * sizeof(int16_t));
    else
        play(samples, frames);
    m_inDeviceCall.store(false, std::memory_order_release);
    m_periods.fetch_add(1, std::memory_order_release);
}

void AudioDeviceOutput::play(int16_t* samples, uint32_t frames)
{
    AudioSource* source = m_source.load(std::memory_order_acquire);
    const uint32_t taken = source ? source->take(samples, frames) : 0;
    std::memset(samples + size_t(taken) * kChannels, 0, size_t(frames - taken) * kChannels * sizeof(int16_t));
    if (source && m_fading.load(std::memory_order_acquire)) {
        for (uint32_t frame = 0; frame < frames; ++frame) {
            const float gain = float(m_fadeLeft) / float(m_fadeFrames);
            samples[2 * frame] = int16_t(float(samples[2 * frame]) * gain);
            samples[2 * frame + 1] = int16_t(float(samples[2 * frame + 1]) * gain);
            m_fadeLeft -= m_fadeLeft > 0;
        }
        if (m_fadeLeft == 0) {
            m_source.store(nullptr, std::memory_order_relaxed);
            m_fading.store(false, std::memory_order_release);
        }
    }
}

void AudioDeviceOutput::attach(AudioSource& source)
{
    m_source.store(&source, std::memory_order_release);
}

void AudioDeviceOutput::detach(AudioSource& source)
{
    assertNotOnAudioRealTimeThread("AudioDeviceOutput::detach");
    if (m_source.load(std::memory_order_acquire) != &source)
        return;
    m_fadeLeft = m_fadeFrames;
    m_fading.store(true, std::memory_order_release);
    // Where the device stopped calling (a sound server went away), the
    // watch plays the source on within moments, and ends the fade: aborting
    // a stream whose JACK server is gone can wait for ever.
    while (m_fading.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}
