// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Application.h"
#include "platform/screen/services/MainThread.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Runs the main loop in short slices until `done` holds or a generous time
// is up, so a slow (sanitised) build still gets there.
bool runMainLoopUntil(const std::function<bool()>& done)
{
    // Gives back false if the time runs out first, so callers have to check the result.
    return testsupport::waitUntil(done, testsupport::kGenerousDeadline, [] { runMainLoopFor(0.01); });
}

}

TEST(MainThread, RequestsFromOtherThreadsRunOnTheMainThreadInTheOrderAsked)
{
    constexpr int perThread = 500;
    // One list for each thread, because order is kept only among requests from the same thread;
    // the two may interleave freely. No lock is needed, as the lists are filled and read on the
    // main thread.
    std::vector<int> seenFromFirst;
    std::vector<int> seenFromSecond;
    bool allOnMainThread = true;
    auto post = [&](std::vector<int>& seen) {
        for (int i = 0; i < perThread; ++i)
            performOnMainThread([&seen, &allOnMainThread, i] {
                // Once false this stays false, so a single request on the wrong thread is enough
                // to fail the test.
                allOnMainThread = allOnMainThread && isMainThread();
                seen.push_back(i);
            });
    };
    // std::thread copies its arguments, so std::ref is needed to hand over the list itself.
    std::thread first(post, std::ref(seenFromFirst));
    std::thread second(post, std::ref(seenFromSecond));
    first.join();
    second.join();
    // Both threads have ended, but the main loop has not run since they started, so nothing may
    // have been carried out yet.
    EXPECT_TRUE(seenFromFirst.empty()) << "queued, not run at once";

    // Waits for all 1000 requests, so that the indexing below stays within both lists.
    ASSERT_TRUE(runMainLoopUntil([&] { return seenFromFirst.size() + seenFromSecond.size() == 2 * perThread; }));
    EXPECT_TRUE(allOnMainThread);
    for (int i = 0; i < perThread; ++i) {
        ASSERT_EQ(i, seenFromFirst[i]);
        ASSERT_EQ(i, seenFromSecond[i]);
    }
}

TEST(MainThread, ARunningLoopWakesUpForRequestsPostedWhileItWaits)
{
    std::atomic<bool> ran { false };
    std::thread poster([&] {
        // The delay gives the main thread time to enter its loop before the request arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        performOnMainThread([&] { ran = true; });
    });
    EXPECT_TRUE(runMainLoopUntil([&] { return ran.load(); }));
    // The thread uses locals of this test by reference, and destroying a std::thread that was not
    // joined ends the program.
    poster.join();
}

TEST(MainThread, RequestsQueuedWhileTheQueueRunsWaitForTheNextTurn)
{
    std::vector<int> order;
    // The first turn runs this request and the one that adds 2, both queued before it began. The
    // request that adds 3 is queued during that turn and waits for the second, so a request that
    // queues itself again cannot keep one turn from ending.
    performOnMainThread([&] {
        order.push_back(1);
        performOnMainThread([&] { order.push_back(3); });
    });
    performOnMainThread([&] { order.push_back(2); });
    runPendingMainThreadRequests();
    EXPECT_EQ((std::vector<int> { 1, 2 }), order);
    runPendingMainThreadRequests();
    EXPECT_EQ((std::vector<int> { 1, 2, 3 }), order);
}

TEST(MainThread, DeferredReleaseKeepsTheObjectAliveToTheEndOfTheEvent)
{
    std::weak_ptr<int> watched;
    bool aliveAtEndOfEvent = false;
    performOnMainThread([&] {
        auto object = std::make_shared<int>(7);
        watched = object;
        // The callback hands over its only shared_ptr, so from here the deferred release alone
        // keeps the object alive.
        releaseLater(std::move(object));
        // The rest of the event still sees it.
        aliveAtEndOfEvent = !watched.expired();
    });
    // Both conditions are needed: a weak_ptr that was never set also counts as expired, so
    // expired() alone would hold before the callback had run.
    ASSERT_TRUE(runMainLoopUntil([&] { return aliveAtEndOfEvent && watched.expired(); }));
}

TEST(MainThread, DetachedThreadKeepsWhatItCapturesAlive)
{
    auto object = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<std::atomic<int>> watched = object;
    std::atomic<bool> release { false };
    std::atomic<bool> finished { false };
    // The object is captured by copy, the flags by reference. A detached thread cannot be joined,
    // so the test has to wait for finished before its locals go away.
    detachThread([object, &release, &finished] {
        EXPECT_FALSE(isMainThread());
        testsupport::waitUntil([&] { return release.load(); }, testsupport::kGenerousDeadline, [] { std::this_thread::yield(); });
        object->store(1);
        finished = true;
    });
    // Drops the test's own reference while the thread is still held back by release, so the copy
    // in the thread is what keeps the object alive.
    object.reset();
    EXPECT_FALSE(watched.expired());
    release = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.load(); })) << "the thread ran";
    // The thread lets go of its copy as it ends.
    EXPECT_TRUE(testsupport::waitUntil([&] { return watched.expired(); }, std::chrono::seconds(1)));
}
