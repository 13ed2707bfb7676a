// SPDX-License-Identifier: GPL-3.0-or-later
// The watch over the sound device: a sound server can stop (JACK's, or a
// desktop one restarting) and a card can be pulled while a record plays.
// The program must not stop with it: it says so once and plays on in real
// time without sound, so the record goes on as the deck shows it, until
// the device calls again.

#include "platform/audio/AudioDeviceOutput.h"
#include "platform/audio/AudioRealTime.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A callback that has not come for this long is not late: the device is
// gone. Longer than any period a server runs with, or a moment's stall.
constexpr auto kLost = std::chrono::milliseconds(500);
constexpr auto kLookInterval = std::chrono::milliseconds(50);
// The silent clock's period while the device is away.
constexpr double kSilentPeriodSeconds = 0.01;

std::function<void(const std::string&)>& lossListener()
{
    static auto* listener = new std::function<void(const std::string&)>;
    return *listener;
}

// The device as the list of outputs names it, whatever name picked it.
std::string outputName(const std::string& name)
{
    return "the sound output '" + name + "'";
}

}

void AudioDeviceOutput::whenLost(std::function<void(const std::string& output)> told)
{
    lossListener() = std::move(told);
}

void AudioDeviceOutput::watch()
{
    uint64_t seen = m_periods.load(std::memory_order_relaxed);
    auto lastCall = std::chrono::steady_clock::now();
    while (!m_closing.load()) {
        std::this_thread::sleep_for(kLookInterval);
        const uint64_t calls = m_periods.load(std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        if (calls != seen) {
            seen = calls;
            lastCall = now;
        } else if (now - lastCall > kLost) {
            playSilentlyWhileLost();
            seen = m_periods.load(std::memory_order_relaxed);
            lastCall = std::chrono::steady_clock::now();
        }
    }
}

void AudioDeviceOutput::playSilentlyWhileLost()
{
    // Takes the source from the callback: a call already running ends first,
    // and the calls after it play silence.
    m_lost.store(true);
    while (m_inDeviceCall.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string output = outputName(m_name);
    std::fprintf(stderr, "solmira: %s was lost; playing on without sound\n", output.c_str());
    if (lossListener())
        lossListener()(output);

    const uint32_t frames = std::max(1u, uint32_t(m_sampleRate * kSilentPeriodSeconds));
    std::vector<int16_t> period(size_t(frames) * 2);
    const auto periodLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(frames / m_sampleRate));
    const uint64_t callsWhenLost = m_periods.load(std::memory_order_relaxed);
    auto deadline = std::chrono::steady_clock::now();
    // Two calls: one may have been under way when the source was taken.
    while (m_periods.load(std::memory_order_relaxed) < callsWhenLost + 2 && !m_closing.load()) {
        {
            // Rendering in the device's place, under the device's rules.
            const AudioRealTimeSection realTime;
            play(period.data(), frames);
        }
        deadline += periodLength;
        std::this_thread::sleep_until(deadline);
    }
    m_lost.store(false);
    std::fprintf(stderr, "solmira: %s is back\n", output.c_str());
}

}
