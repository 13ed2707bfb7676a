// SPDX-License-Identifier: GPL-3.0-or-later
// What one motion tick costs. A tick queues its display step on the main
// thread's queue; here no event loop runs, so the queue is drained with the
// timer paused every few hundred ticks. The figures therefore include
// queueing the request (a short lock and one small allocation) but not the
// display step itself, which BM_DisplayStep measures on its own.

#include "deck/MotionViews.h"
#include "motion/MotionRamps.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/MainThread.h"
#include "platform/screen/View.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ticksBetweenDrains = 512;

class SteadyPlayer final : public TTSpeedHandlerAudioDelegate {
public:
    void setSpeed(float speed) override { m_speed = speed; }
    float positionInFile() override { return 0.4f; }

private:
    float m_speed { 0 };
};

void runTicks(benchmark::State& state, TTSpeedHandler& handler)
{
    int sinceDrain = 0;
    for (auto _ : state) {
        handler.tick();
        if (++sinceDrain == ticksBetweenDrains) {
            state.PauseTiming();
            platform::runPendingMainThreadRequests();
            state.ResumeTiming();
            sinceDrain = 0;
        }
    }
    platform::runPendingMainThreadRequests();
}

// The common case: the motor on, deviation set, a record playing.
void BM_TickPlaying(benchmark::State& state)
{
    auto handler = TTSpeedHandler::createWithoutMotionThread();
    handler->setPlayerDelegate(std::make_shared<SteadyPlayer>());
    handler->setTurntableDeviation(0.1f);
    handler->setTurntableSpins(true);
    runTicks(state, *handler);
}
BENCHMARK(BM_TickPlaying);

// Every branch of a tick taken: a finger on the platter and one on the record.
void BM_TickScratching(benchmark::State& state)
{
    auto handler = TTSpeedHandler::createWithoutMotionThread();
    handler->setPlayerDelegate(std::make_shared<SteadyPlayer>());
    handler->setTurntableSpins(true);
    handler->setTurntableTouchSpeed(0.3f);
    handler->setVinylSpeedOverride(true);
    handler->setVinylSpeed(-0.5f);
    runTicks(state, *handler);
}
BENCHMARK(BM_TickScratching);

void BM_TickAtRest(benchmark::State& state)
{
    auto handler = TTSpeedHandler::createWithoutMotionThread();
    runTicks(state, *handler);
}
BENCHMARK(BM_TickAtRest);

// The motion arithmetic alone, without the player or the queue.
void BM_TickArithmetic(benchmark::State& state)
{
    float platterSpeed = 0;
    float recordSpeed = 0.75f;
    float platterAngle = 0;
    float recordAngle = 0;
    for (auto _ : state) {
        platterSpeed = motion::rampPlatterSpeed(platterSpeed, 0.75f, true);
        platterAngle = motion::wrapAngleFromAbove(
            platterAngle + motion::angleStep(motion::platterTurnSpeed(platterSpeed, 0.1f, 0.3f)));
        recordSpeed = motion::rampRecordSpeed(recordSpeed, -0.5f);
        recordAngle = motion::wrapAngleBothWays(recordAngle + motion::angleStep(recordSpeed));
        benchmark::DoNotOptimize(platterAngle);
        benchmark::DoNotOptimize(recordAngle);
    }
}
BENCHMARK(BM_TickArithmetic);

// The main thread's share: three transforms on three views. Two handlers at
// different angles and play positions take turns on the same views, so that
// no transform is skipped as unchanged; each iteration is one display step.
void BM_DisplayStep(benchmark::State& state)
{
    auto platter = std::make_shared<platform::View>(platform::Rect(28, 82, 264, 264));
    auto record = std::make_shared<platform::View>(platform::Rect(28, 82, 264, 264));
    auto pickup = std::make_shared<platform::View>(platform::Rect(230, 40, 60, 300));
    std::shared_ptr<TTSpeedHandler> handlers[] = { TTSpeedHandler::createWithoutMotionThread(),
                                                   TTSpeedHandler::createWithoutMotionThread() };
    MotionViews views(platter.get(), record.get(), pickup.get());
    for (const auto& handler : handlers) {
        handler->setDisplay(&views);
        handler->setPlayerDelegate(std::make_shared<SteadyPlayer>());
        handler->setTurntableSpins(true);
    }
    handlers[1]->tick();
    platform::runPendingMainThreadRequests();
    int turn = 0;
    for (auto _ : state) {
        handlers[turn]->updateViewDelegates();
        turn ^= 1;
    }
}
BENCHMARK(BM_DisplayStep);

}

BENCHMARK_MAIN();
