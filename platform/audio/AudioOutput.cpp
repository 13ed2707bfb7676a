// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioOutput.h"

#include "platform/Mutex.h"
#include "platform/audio/AudioClockSink.h"
#include "platform/audio/AudioDeviceOutput.h"
#include "platform/audio/AudioDeviceSink.h"
#include "platform/audio/AudioRealTime.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

// Keeps the process-wide choice of where queues play and turns it into a sink when a queue is
// made. The setters replace the whole choice under one mutex. Code that goes on to open, look up
// or close a device, or to call a sink maker, first copies what it needs and releases the lock, so
// that work does not hold up other threads. A device that cannot be opened gives way to a silent
// clock.
enum class SinkKind { device, silentClock, made };

struct SinkChoice {
    Mutex mutex;
    SinkKind kind SOLMIRA_GUARDED_BY(mutex) { SinkKind::device };
    std::string deviceName SOLMIRA_GUARDED_BY(mutex);
    AudioOutput::SinkMaker makeSink SOLMIRA_GUARDED_BY(mutex);
};

// Stands apart from the sink choice and has no other field to agree with, so an atomic is enough
// and the mutex is not needed.
std::atomic<bool> lowLatency { false };

// Made once and never destroyed: a player's loading thread may still open
// an output while the process exits.
SinkChoice& sinkChoice()
{
    static auto* choice = new SinkChoice;
    return *choice;
}

// Replaces all three fields under one lock, so a reader never pairs the kind of one choice with
// the maker or name of another. Choosing the silent clock or a maker also empties the device name,
// which deviceSinkName then reports.
void choose(SinkKind kind, AudioOutput::SinkMaker makeSink, std::string deviceName = {})
{
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    choice.kind = kind;
    choice.makeSink = std::move(makeSink);
    choice.deviceName = std::move(deviceName);
}

// Without a sound card the program plays on to a silent clock, so the deck
// keeps turning; it says so once, not for every record.
std::unique_ptr<AudioSink> silentClockInsteadOfDevice(double streamRate)
{
    static std::atomic<bool> told { false };
    // The exchange hands back the old value, so when several threads get here together just one
    // sees false and prints.
    if (!told.exchange(true))
        std::fputs("solmira: no audio output device could be opened; playing without sound.\n", stderr);
    return std::make_unique<AudioClockSink>(streamRate, nullptr);
}

}

void AudioOutput::useDeviceSink(std::string name)
{
    choose(SinkKind::device, nullptr, std::move(name));
}

void AudioOutput::openDeviceSink()
{
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    const bool playsToDevice = choice.kind == SinkKind::device;
    const std::string chosen = choice.deviceName;
    lock.unlock();
    if (playsToDevice)
        AudioDeviceOutput::open(chosen);
}

std::string AudioOutput::deviceSinkName()
{
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    return choice.deviceName;
}

std::vector<std::string> AudioOutput::deviceNames()
{
    return AudioDeviceOutput::names();
}

bool AudioOutput::hasDevice(const std::string& name)
{
    return AudioDeviceOutput::exists(name);
}

void AudioOutput::whenDeviceLost(std::function<void(const std::string& output)> told)
{
    AudioDeviceOutput::whenLost(std::move(told));
}

void AudioOutput::useLowLatency(bool low)
{
    lowLatency.store(low);
}

bool AudioOutput::isLowLatency()
{
    return lowLatency.load();
}

void AudioOutput::closeUnusedDevices()
{
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    const std::string chosen = choice.kind == SinkKind::device ? choice.deviceName : std::string();
    lock.unlock();
    AudioDeviceOutput::closeUnusedExcept(chosen);
}

AudioOutputState AudioOutput::state()
{
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    const bool playsToDevice = choice.kind == SinkKind::device;
    const std::string chosen = choice.deviceName;
    lock.unlock();
    AudioOutputState state;
    const AudioDeviceOutput* device = playsToDevice ? AudioDeviceOutput::opened(chosen) : nullptr;
    // With a silent clock, a made sink or no open device, the caller gets the defaults: an empty
    // name and zero figures.
    if (!device)
        return state;
    state.device = device->name();
    state.sampleRate = device->sampleRate();
    state.periodFrames = device->periodFrames();
    state.deviceLatencySeconds = device->latencySeconds();
    state.scheduling = schedulingOfThread(device->callbackThread());
    return state;
}

void AudioOutput::useNullSink()
{
    choose(SinkKind::silentClock, nullptr);
}

// The maker must be callable: an empty std::function would throw when makeChosenAudioSink calls
// it.
void AudioOutput::useSinkMaker(SinkMaker make)
{
    choose(SinkKind::made, std::move(make));
}

std::unique_ptr<AudioSink> makeChosenAudioSink(double streamRate)
{
    assertNotOnAudioRealTimeThread("makeChosenAudioSink");
    SinkChoice& choice = sinkChoice();
    MutexLock lock(choice.mutex);
    const SinkKind kind = choice.kind;
    // Copying the function keeps its target alive for the call below, even if another thread
    // replaces the choice meanwhile.
    const AudioOutput::SinkMaker makeSink = choice.makeSink;
    const std::string deviceName = choice.deviceName;
    lock.unlock();
    switch (kind) {
    case SinkKind::made:
        return makeSink(streamRate);
    case SinkKind::silentClock:
        return std::make_unique<AudioClockSink>(streamRate, nullptr);
    case SinkKind::device:
        break;
    }
    // The sink only refers to the device, so several queues can share one output and destroying a
    // sink does not close it.
    if (AudioDeviceOutput* device = AudioDeviceOutput::open(deviceName))
        return std::make_unique<AudioDeviceSink>(*device);
    return silentClockInsteadOfDevice(streamRate);
}

}
