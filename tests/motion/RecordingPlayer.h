// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "motion/TTSpeedHandlerAudioDelegate.h"

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

// Stands in for the audio player: keeps every speed it is sent and reports
// the play position the test gives it.
class RecordingPlayer final : public TTSpeedHandlerAudioDelegate {
public:
    explicit RecordingPlayer(float position = 0) : m_position(position) { }

    void setSpeed(float speed) override { m_speeds.push_back(speed); }
    // Whether a hand set the speeds from there on: the speeds' count then.
    void setFollowsHand(bool byHand) override { m_handChanges.emplace_back(byHand, m_speeds.size()); }
    float positionInFile() override
    {
        m_positionReads.fetch_add(1, std::memory_order_relaxed);
        return m_position.load(std::memory_order_relaxed);
    }

    const std::vector<float>& speeds() const { return m_speeds; }
    const std::vector<std::pair<bool, size_t>>& handChanges() const { return m_handChanges; }
    void clearSpeeds() { m_speeds.clear(); }
    void setPosition(float position) { m_position.store(position, std::memory_order_relaxed); }
    int positionReads() const { return m_positionReads.load(std::memory_order_relaxed); }

private:
    std::vector<float> m_speeds;
    std::vector<std::pair<bool, size_t>> m_handChanges;
    std::atomic<float> m_position { 0 };
    std::atomic<int> m_positionReads { 0 };
};
