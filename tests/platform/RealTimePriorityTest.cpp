// SPDX-License-Identifier: GPL-3.0-or-later
// Which request a sound thread makes for real-time priority, in what order
// and at what priority, for the limits and answers of a system given here;
// and what the console is told of the outcome.

#include "platform/audio/RealTimePriority.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::RealtimeKitLimits;
using platform::RealTimeGrant;
using platform::RealTimeSource;

constexpr int wanted = 15;

// A system whose answers are set up front; it notes every request made.
struct AnsweringSystem final : platform::RealTimeSystem {
    int schedulerAllowsUpTo { 0 };
    int rtprio { 0 };
    std::optional<RealtimeKitLimits> kit;
    bool rtTimeSettable { true };
    bool kitGrants { true };
    std::vector<std::string> requests;

    bool setFifoPriority(int priority) override
    {
        requests.push_back("fifo " + std::to_string(priority));
        return priority <= schedulerAllowsUpTo;
    }
    int rtprioLimit() override { return rtprio; }
    std::optional<RealtimeKitLimits> realtimeKit() override
    {
        requests.push_back("ask kit");
        return kit;
    }
    bool limitRealTimeRun(int64_t microseconds) override
    {
        requests.push_back("rttime " + std::to_string(microseconds));
        return rtTimeSettable;
    }
    bool makeThreadRealtime(int priority) override
    {
        requests.push_back("kit " + std::to_string(priority));
        return kitGrants;
    }
};

AnsweringSystem system(int schedulerAllowsUpTo, int rtprio, std::optional<RealtimeKitLimits> kit,
    bool rtTimeSettable = true, bool kitGrants = true)
{
    AnsweringSystem made;
    made.schedulerAllowsUpTo = schedulerAllowsUpTo;
    made.rtprio = rtprio;
    made.kit = kit;
    made.rtTimeSettable = rtTimeSettable;
    made.kitGrants = kitGrants;
    return made;
}

TEST(RealTimePriority, AsksTheSchedulerThenWithinTheLimitThenRealtimeKit)
{
    const RealtimeKitLimits desktopKit { 20, 200000 };
    struct Case {
        int line;
        AnsweringSystem system;
        RealTimeSource source;
        int priority;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        // Root, or a process with the capability: RealtimeKit is not bothered.
        { __LINE__, system(99, 0, desktopKit), RealTimeSource::scheduler, wanted, { "fifo 15" } },
        { __LINE__, system(99, INT_MAX, std::nullopt), RealTimeSource::scheduler, wanted, { "fifo 15" } },
        // An rtprio limit below the priority wanted: the most it allows.
        { __LINE__, system(10, 10, desktopKit), RealTimeSource::scheduler, 10, { "fifo 15", "fifo 10" } },
        // A limit the scheduler still refuses (a container): RealtimeKit.
        { __LINE__, system(0, 10, desktopKit), RealTimeSource::realtimeKit, wanted,
          { "fifo 15", "fifo 10", "ask kit", "rttime 200000", "kit 15" } },
        // A desktop user without a limit: RealtimeKit, after the run-time limit.
        { __LINE__, system(0, 0, desktopKit), RealTimeSource::realtimeKit, wanted,
          { "fifo 15", "ask kit", "rttime 200000", "kit 15" } },
        // RealtimeKit lends less than wanted: the most it lends.
        { __LINE__, system(0, 0, RealtimeKitLimits { 9, 50000 }), RealTimeSource::realtimeKit, 9,
          { "fifo 15", "ask kit", "rttime 50000", "kit 9" } },
        // No system bus or no RealtimeKit on it.
        { __LINE__, system(0, 0, std::nullopt), RealTimeSource::none, 0, { "fifo 15", "ask kit" } },
        // RealtimeKit lends nothing, or would refuse a process without the limit.
        { __LINE__, system(0, 0, RealtimeKitLimits { 0, 200000 }), RealTimeSource::none, 0, { "fifo 15", "ask kit" } },
        { __LINE__, system(0, 0, RealtimeKitLimits { 20, 0 }), RealTimeSource::none, 0, { "fifo 15", "ask kit" } },
        { __LINE__, system(0, 0, desktopKit, false), RealTimeSource::none, 0, { "fifo 15", "ask kit", "rttime 200000" } },
        // RealtimeKit refuses (its policy, its rate limit).
        { __LINE__, system(0, 0, desktopKit, true, false), RealTimeSource::none, 0,
          { "fifo 15", "ask kit", "rttime 200000", "kit 15" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        AnsweringSystem answering = test.system;
        const RealTimeGrant grant = platform::requestRealTimePriority(answering, wanted);
        EXPECT_EQ(grant.source, test.source);
        EXPECT_EQ(grant.priority, test.priority);
        EXPECT_EQ(answering.requests, test.requests);
    }
}

TEST(RealTimePriority, SaysWhatWasGrantedAndWhatLowLatencyLacks)
{
    struct Case {
        int line;
        RealTimeGrant grant;
        bool lowLatency;
        std::string said;
    };
    const std::string lacking = "solmira: no real-time priority was granted (neither an rtprio limit nor RealtimeKit "
                                "allowed it); low latency may break up when the machine is busy\n";
    const Case cases[] = {
        { __LINE__, { RealTimeSource::scheduler, 15 }, false, "solmira: the sound runs at real-time priority 15\n" },
        { __LINE__, { RealTimeSource::scheduler, 10 }, true, "solmira: the sound runs at real-time priority 10\n" },
        { __LINE__, { RealTimeSource::realtimeKit, 15 }, false,
          "solmira: the sound runs at real-time priority 15, lent by RealtimeKit\n" },
        // The standard queue plays through normal priority: nothing to say.
        { __LINE__, { RealTimeSource::none, 0 }, false, "" },
        { __LINE__, { RealTimeSource::none, 0 }, true, lacking },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_EQ(platform::realTimeGrantLine(test.grant, test.lowLatency), test.said);
    }
}

}
