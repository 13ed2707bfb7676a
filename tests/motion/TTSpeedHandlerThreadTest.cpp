// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/TTSpeedHandler.h"

#include "platform/screen/services/MainThread.h"
#include "tests/motion/RecordingPlayer.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using testsupport::kGenerousDeadline;
using testsupport::waitUntil;

// Counts the players alive and those torn down anywhere but on the thread
// that plays the main thread here.
class CountedPlayer final : public TTSpeedHandlerAudioDelegate {
public:
    CountedPlayer(float position, std::thread::id mainThread)
        : m_position(position), m_mainThread(mainThread)
    {
        alive.fetch_add(1);
    }
    ~CountedPlayer() override
    {
        if (std::this_thread::get_id() != m_mainThread)
            releasedOffTheMainThread.fetch_add(1);
        alive.fetch_sub(1);
    }

    void setSpeed(float speed) override { m_speed = speed; }
    float positionInFile() override
    {
        positionReads.fetch_add(1, std::memory_order_relaxed);
        return m_position;
    }

    static inline std::atomic<int> alive { 0 };
    static inline std::atomic<int> releasedOffTheMainThread { 0 };
    static inline std::atomic<int> positionReads { 0 };

private:
    // Read by the ticking thread after the main thread may have let go of
    // the player: a use after free shows up here under the sanitizers.
    const float m_position;
    float m_speed { 0 };
    const std::thread::id m_mainThread;
};

// Ticks a handler on a thread of its own, as the motion thread does but as
// fast as it can. Each tick queues a display step for the main thread, and
// the ticker gets no further ahead of the main thread's draining than a few
// hundred ticks: a main thread held up on a busy machine once found so many
// steps queued that draining them took longer than queuing as many again,
// and the queue grew to gigabytes.
class FreeTicker {
public:
    explicit FreeTicker(std::shared_ptr<TTSpeedHandler> handler)
        : m_thread([this, handler = std::move(handler)] {
            while (!m_finished.load()) {
                if (m_ticks.load() - m_drained.load() >= aheadOfDrain) {
                    std::this_thread::yield();
                    continue;
                }
                handler->tick();
                m_ticks.fetch_add(1);
            }
        })
    {
    }
    ~FreeTicker() { stop(); }

    void stop()
    {
        m_finished.store(true);
        if (m_thread.joinable())
            m_thread.join();
        drain();
    }
    int ticks() const { return m_ticks.load(); }
    // Runs the display steps queued so far, on the calling (main) thread.
    void drain()
    {
        m_drained.store(m_ticks.load());
        platform::runPendingMainThreadRequests();
    }
    // One step of a main thread waiting for ticks: it drains when the
    // ticker waits for it.
    void keepGoing()
    {
        if (m_ticks.load() - m_drained.load() >= aheadOfDrain)
            drain();
        else
            std::this_thread::yield();
    }

private:
    static constexpr int aheadOfDrain = 256;
    std::atomic<bool> m_finished { false };
    std::atomic<int> m_ticks { 0 };
    std::atomic<int> m_drained { 0 };
    // Last, so that it starts once the counters exist.
    std::thread m_thread;
};

TEST(SpeedHandlerThreads, PlayersComeAndGoWhileTicksRun)
{
    constexpr int rounds = 20000;
    auto handler = TTSpeedHandler::createWithoutMotionThread();
    FreeTicker ticker(handler);

    // Keeps the two threads overlapping: every few rounds the attaching side
    // lets at least one more tick happen before it goes on.
    bool stalled = false;
    const auto keepGoing = [&] { ticker.keepGoing(); };
    int ticksSeen = 0;
    auto letATickHappen = [&] {
        stalled = stalled || !waitUntil([&] { return ticker.ticks() != ticksSeen; }, kGenerousDeadline, keepGoing);
        ticksSeen = ticker.ticks();
    };
    // Now and then the attaching side also waits for a tick to read the
    // player it attached: on a busy machine the ticker may otherwise never
    // run while a player is there, and nothing overlaps.
    auto letATickReadThePlayer = [&] {
        const int reads = CountedPlayer::positionReads.load();
        stalled = stalled || !waitUntil([&] { return CountedPlayer::positionReads.load() != reads; }, kGenerousDeadline, keepGoing);
    };

    const std::thread::id mainThread = std::this_thread::get_id();
    for (int round = 0; round < rounds && !stalled; ++round) {
        if (round % 8 == 0)
            letATickHappen();
        auto player = std::make_shared<CountedPlayer>(static_cast<float>(round) / rounds, mainThread);
        handler->setPlayerDelegate(player);
        if (round % 64 == 0)
            letATickReadThePlayer();
        handler->setTurntableSpins(round % 3 != 0);
        handler->setVinylSpeedOverride(round % 5 == 0);
        handler->setVinylSpeed(round % 2 ? 0.5f : -0.5f);
        handler->unsetPlayerDelegate();
        player.reset();
        if (round % 16 == 0)
            ticker.drain();
    }
    ticker.stop();

    EXPECT_FALSE(stalled) << "the ticks go on";
    EXPECT_GT(ticker.ticks(), 0);
    EXPECT_GT(CountedPlayer::positionReads.load(), 0);
    EXPECT_EQ(CountedPlayer::alive.load(), 0);
    EXPECT_EQ(CountedPlayer::releasedOffTheMainThread.load(), 0);
    EXPECT_FALSE(handler->hasPlayerDelegate());
}

// A finger takes the record while the platter stands still, after an
// earlier touch left the record's own speed far from 0: every tick from the
// take-over on must ramp from the platter's speed (0), so the record does
// not move at all, never from what the earlier touch left.
TEST(SpeedHandlerThreads, TakingTheRecordNeverRampsFromTheSpeedAnEarlierTouchLeft)
{
    constexpr int rounds = 100;
    auto handler = TTSpeedHandler::createWithoutMotionThread();
    FreeTicker ticker(handler);
    // Waits for two ticks begun after the call: the one under way is over.
    bool stalled = false;
    const auto keepGoing = [&] { ticker.keepGoing(); };
    auto letTwoTicksHappen = [&] {
        const int seen = ticker.ticks();
        stalled = stalled || !waitUntil([&] { return ticker.ticks() >= seen + 2; }, kGenerousDeadline, keepGoing);
    };

    int moved = 0;
    for (int round = 0; round < rounds && !stalled && moved == 0; ++round) {
        // A touch that spins the record backwards, then lets go.
        handler->setVinylSpeedOverride(true);
        handler->setVinylSpeed(-0.9f);
        stalled = stalled || !waitUntil([&] { return handler->vinylSpinSpeed() <= -0.5f; }, kGenerousDeadline, keepGoing);
        handler->setVinylSpeedOverride(false);
        letTwoTicksHappen();
        const float angle = handler->vinylAngle();
        // The next touch holds the record where it is.
        handler->setVinylSpeedOverride(true);
        letTwoTicksHappen();
        moved += handler->vinylAngle() != angle || handler->vinylSpinSpeed() != 0;
        handler->setVinylSpeedOverride(false);
        if (round % 16 == 0)
            ticker.drain();
    }
    ticker.stop();
    EXPECT_FALSE(stalled) << "the ticks go on";
    EXPECT_EQ(moved, 0);
}

// Runs the main-thread queue while waiting, where the motion thread's
// display steps land.
void runMainThreadRequests()
{
    platform::runPendingMainThreadRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(SpeedHandlerThreads, TheMotionThreadTicksOnItsOwn)
{
    auto handler = TTSpeedHandler::create();
    auto player = std::make_shared<RecordingPlayer>(0.5f);
    handler->setPlayerDelegate(player);
    EXPECT_TRUE(waitUntil([&] { return handler->filePosition() == 0.5f; }, std::chrono::seconds(10), runMainThreadRequests));

    handler->setTurntableSpins(true);
    EXPECT_TRUE(waitUntil([&] { return handler->turntableSpinSpeed() == 0.75f; }, std::chrono::seconds(10), runMainThreadRequests));
    handler->unsetPlayerDelegate();
    platform::runPendingMainThreadRequests();
}

}
