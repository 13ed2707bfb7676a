// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTAudioEngineState.h"
#include "audio/TTAudioFile.h"
#include "audio/TTAudioPlayer.h"
#include "audio/TTLowPassFilter.h"
#include "tests/audio/PlaybackHarness.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>

using namespace playback;

namespace {

class TTAudioPlayerPlayback : public testing::Test {
protected:
    // Loads a WAVE record of the pattern, `frames` long.
    void load(int64_t frames)
    {
        record = fixtures::patternSamples(frames, 2);
        const auto path = directory.file("record.wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record));
        ASSERT_TRUE(deck.load(path));
    }

    // The output frame where the record's second window starts to be heard
    // when the speed is set to 1 right after loading: the player ramps up
    // through the first window, and from the second on plays at speed 1.
    static uint64_t secondWindowFrame() { return kPrimedFrames + leadInFrames(); }
    // The output frame where steady speed 1 would have played the record's
    // first frame: from the second window on, output frame f plays record
    // frame f - steadyStart().
    static uint64_t steadyStart() { return secondWindowFrame() - kWindowFrames; }

    // The first output buffer that starts while steady speed 1 (set right
    // after loading) plays record frames whose place in their window lies in
    // [from, to).
    static uint32_t bufferPlayingWindowPlace(uint32_t from, uint32_t to, uint32_t notBefore)
    {
        for (uint32_t buffer = notBefore;; ++buffer) {
            const uint64_t place = (buffer * uint64_t(kBufferFrames) - steadyStart()) % kWindowFrames;
            if (buffer * uint64_t(kBufferFrames) >= secondWindowFrame() && place >= from && place < to)
                return buffer;
        }
    }

    // Where steady speed 1 (set right after loading) stands at the start of `buffer`.
    static int64_t recordFrameAtBuffer(uint32_t buffer) { return int64_t(buffer * kBufferFrames - steadyStart()); }

    // What the smoothing last held once the first start (speed 1 right
    // after loading) has ramped up on the record.
    void smoothingAfterFirstStart(int16_t (&last)[2]) const
    {
        Motion motion;
        last[0] = last[1] = 0;
        expectedWithinWindow(record, 0, motion, 1, last, leadInFrames() - 1);
    }

    // What is heard from the end of the primed silence when the speed is set
    // to 1 right after loading, `frames` of it: the record from its first
    // frame, smoothed and stepped as the speed ramps up, then on at speed 1.
    std::vector<int16_t> firstStart(uint64_t frames) const
    {
        Motion motion;
        int16_t last[2] = { 0, 0 };
        std::vector<int16_t> heard = expectedWithinWindow(record, 0, motion, 1, last, leadInFrames() - 1);
        // The lead-in's last frame, at speed 1 by then, steps off the window.
        const size_t frame = (uint32_t(motion.index) & ~1u) / 2;
        heard.insert(heard.end(), record.begin() + std::ptrdiff_t(2 * frame), record.begin() + std::ptrdiff_t(2 * frame + 2));
        const uint64_t steady = frames - leadInFrames();
        heard.insert(heard.end(), record.begin() + 2 * kWindowFrames, record.begin() + std::ptrdiff_t(2 * (kWindowFrames + steady)));
        return heard;
    }

    void expectHeard(uint64_t fromFrame, const std::vector<int16_t>& expected)
    {
        ASSERT_TRUE(deck.hearUntil(fromFrame + expected.size() / 2));
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(deck.heard()[fromFrame * 2 + i], expected[i]) << "output frame " << fromFrame + i / 2;
    }

    void expectRecordFrames(uint64_t fromFrame, int64_t firstFrame, uint64_t count, int64_t step = 1)
    {
        ASSERT_TRUE(deck.hearUntil(fromFrame + count));
        for (uint64_t i = 0; i < count; ++i) {
            const int64_t frame = firstFrame + int64_t(i) * step;
            ASSERT_EQ(deck.heard()[2 * (fromFrame + i)], record[size_t(2 * frame)]) << "output frame " << fromFrame + i;
            ASSERT_EQ(deck.heard()[2 * (fromFrame + i) + 1], record[size_t(2 * frame + 1)]) << "output frame " << fromFrame + i;
        }
    }

    void expectSilence(uint64_t fromFrame, uint64_t count)
    {
        ASSERT_TRUE(deck.hearUntil(fromFrame + count));
        for (uint64_t i = 2 * fromFrame; i < 2 * (fromFrame + count); ++i)
            ASSERT_EQ(deck.heard()[i], 0) << "output frame " << i / 2;
    }

    float filesize() const { return float(record.size() * 2); }

    fixtures::TemporaryDirectory directory;
    std::vector<int16_t> record;
    Deck deck;
};

TEST_F(TTAudioPlayerPlayback, StandingStillPlaysSilenceAndKeepsItsPlace)
{
    load(20000);
    // At the record's first frame.
    EXPECT_FLOAT_EQ(deck.player().positionInFile(), 0);
    expectSilence(0, 12 * kBufferFrames);
    EXPECT_FLOAT_EQ(deck.player().positionInFile(), 0);
}

// The first start sounds at once, ramping up on the record itself, as any
// later start does: no half second of silence first, and no jump to full
// speed after it.
TEST_F(TTAudioPlayerPlayback, TheFirstStartPlaysTheRecordFromItsFirstFrameAsItRampsUp)
{
    load(20000);
    deck.player().setSpeed(1);
    expectSilence(0, kPrimedFrames);
    // Then through three refills, every frame once and in order.
    expectHeard(kPrimedFrames, firstStart(leadInFrames() + 3 * kWindowFrames + 500));
}

// With the motor off, a first slow stroke forwards is heard from its start.
TEST_F(TTAudioPlayerPlayback, TheFirstStrokeOnAFreshRecordIsHeard)
{
    load(20000);
    deck.player().setSpeed(0.3f);
    expectSilence(0, kPrimedFrames);
    Motion motion;
    int16_t last[2] = { 0, 0 };
    const std::vector<int16_t> stroke = expectedWithinWindow(record, 0, motion, 0.3f, last, 3 * kBufferFrames);
    expectHeard(kPrimedFrames, stroke);
    EXPECT_GT(std::count_if(stroke.begin(), stroke.end(), [](int16_t sample) { return sample != 0; }), int(kBufferFrames));
}

TEST_F(TTAudioPlayerPlayback, PlaysAiffAndOggRecordsAsTheirReaderDeliversThem)
{
    const std::vector<int16_t> music = fixtures::sineSamples(12000, 2, kRate);
    const auto aiff = directory.file("record.aiff");
    const auto ogg = directory.file("record.ogg");
    ASSERT_TRUE(fixtures::writeSoundFile(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kRate, 2, music));
    ASSERT_TRUE(fixtures::writeOggVorbis(ogg, kRate, 2, music));
    for (const auto& path : { aiff, ogg }) {
        SCOPED_TRACE(path.filename().string());
        TTAudioFile reader(path.string());
        ASSERT_TRUE(reader.isLoaded());
        record.assign(reader.bytesInFile() / 2, 0);
        ASSERT_EQ(reader.readBytes(uint32_t(reader.bytesInFile()), 0, record.data()), reader.bytesInFile());
        Deck player;
        ASSERT_TRUE(player.load(path));
        player.player().setSpeed(1);
        // From the second window on, at speed 1, the record to its end.
        const uint64_t end = steadyStart() + record.size() / 2;
        ASSERT_TRUE(player.hearUntil(end + kBufferFrames));
        const std::vector<int16_t>& heard = player.heard();
        const std::vector<int16_t> played(heard.begin() + std::ptrdiff_t(2 * secondWindowFrame()),
            heard.begin() + std::ptrdiff_t(2 * end));
        EXPECT_EQ(played, std::vector<int16_t>(record.begin() + 2 * kWindowFrames, record.end()));
        EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(2 * end), heard.end(),
            [](int16_t sample) { return sample == 0; }));
    }
}

TEST_F(TTAudioPlayerPlayback, SlowsToAStandstillAndStartsAgainSmoothingBelowTheSmoothingSpeed)
{
    load(20000);
    deck.player().setSpeed(1);
    // The fade, the standstill and the ramp all stay inside one window.
    const uint32_t fadeBuffer = bufferPlayingWindowPlace(100, 900, 10);
    const uint32_t startBuffer = fadeBuffer + 4;
    const int64_t frame = recordFrameAtBuffer(fadeBuffer);
    const int64_t windowStart = frame / kWindowFrames * kWindowFrames;
    Motion motion { 1, float(2 * (frame - windowStart)) };
    int16_t last[2];
    smoothingAfterFirstStart(last);

    ASSERT_TRUE(deck.beforeBuffer(fadeBuffer, [&] { deck.player().setSpeed(0); }));
    // The fade takes 2000 frames, so the fourth buffer starts with both
    // speeds at 0 and is silent.
    const std::vector<int16_t> fade = expectedWithinWindow(record, windowStart, motion, 0, last, 4 * kBufferFrames);
    EXPECT_EQ(motion.speed, 0);
    ASSERT_TRUE(deck.beforeBuffer(startBuffer, [&] {
        // Standing still in the middle of the record.
        const float position = (float(windowStart * 4) + 2 * motion.index) / filesize();
        EXPECT_FLOAT_EQ(deck.player().positionInFile(), position);
        deck.player().setSpeed(1);
    }));
    expectHeard(fadeBuffer * uint64_t(kBufferFrames), fade);
    expectSilence((startBuffer - 1) * uint64_t(kBufferFrames), kBufferFrames);

    uint32_t smoothed = 0;
    uint32_t toFullSpeed = 0;
    for (Motion ramp; ramp.speed < 1; ++toFullSpeed)
        smoothed += ramp.step(1) < 0.58f;
    // The frame at standstill and 1160 more: the float sums of the steps
    // fall just short of 0.58 at the 1160th.
    EXPECT_EQ(toFullSpeed, 2000u);
    EXPECT_EQ(smoothed, 1161u);
    const std::vector<int16_t> ramp = expectedWithinWindow(record, windowStart, motion, 1, last, 3 * kBufferFrames);
    expectHeard(startBuffer * uint64_t(kBufferFrames), ramp);
}

// Speeds below the smoothing speed: each output frame averages the record's
// frames around it, so a frame of the record that follows another comes out
// altered once the speed is there.
struct SlowSpeed {
    const char* name;
    float speed;
    // How long the change is checked against what the steps predict.
    uint32_t checkedBuffers;
};

void PrintTo(const SlowSpeed& slow, std::ostream* out)
{
    *out << slow.name;
}

class TTAudioPlayerSlowSpeed : public TTAudioPlayerPlayback, public testing::WithParamInterface<SlowSpeed> { };

TEST_P(TTAudioPlayerSlowSpeed, TakesTheFramesSmoothedAndScaled)
{
    const SlowSpeed& slow = GetParam();
    load(20000);
    deck.player().setSpeed(1);
    const uint32_t slowBuffer = bufferPlayingWindowPlace(100, 1000, 10);
    const int64_t frame = recordFrameAtBuffer(slowBuffer);
    const int64_t windowStart = frame / kWindowFrames * kWindowFrames;
    Motion motion { 1, float(2 * (frame - windowStart)) };
    int16_t last[2];
    smoothingAfterFirstStart(last);
    ASSERT_TRUE(deck.beforeBuffer(slowBuffer, [&] { deck.player().setSpeed(slow.speed); }));
    const std::vector<int16_t> expected
        = expectedWithinWindow(record, windowStart, motion, slow.speed, last, slow.checkedBuffers * kBufferFrames);
    EXPECT_EQ(motion.speed, slow.speed);
    expectHeard(slowBuffer * uint64_t(kBufferFrames), expected);
    int altered = 0;
    for (uint64_t i = (slowBuffer + 2) * uint64_t(kBufferFrames); i < (slowBuffer + 3) * uint64_t(kBufferFrames); ++i)
        altered += !recordFrameOf(&deck.heard()[2 * i]);
    EXPECT_GT(altered, int(kBufferFrames) / 2);
}

INSTANTIATE_TEST_SUITE_P(BelowTheSmoothingSpeed, TTAudioPlayerSlowSpeed,
    testing::Values(SlowSpeed { "HalfSpeedTakesEachFrameTwice", 0.5f, 4 },
        // 0.58f is 0.579999983: the float nearest the smoothing speed, below it.
        SlowSpeed { "TheFloatNearestTheSmoothingSpeedStillSmooths", 0.58f, 3 }),
    [](const testing::TestParamInfo<SlowSpeed>& info) { return std::string(info.param.name); });

// Once the speed has settled, `step` record frames per output frame, each
// an unaltered frame of the record; crossing into the next window may drop
// the fraction the position overshot by, but never skips a frame.
void expectSteadySteps(const std::vector<int16_t>& heard, uint64_t fromFrame, uint64_t count, int step)
{
    std::optional<int64_t> previous = recordFrameOf(&heard[2 * fromFrame]);
    ASSERT_TRUE(previous) << "output frame " << fromFrame;
    for (uint64_t i = fromFrame + 1; i < fromFrame + count; ++i) {
        const std::optional<int64_t> frame = recordFrameOf(&heard[2 * i]);
        ASSERT_TRUE(frame) << "output frame " << i;
        const int64_t moved = *frame - *previous;
        const bool crossedWindow = *frame / kWindowFrames != *previous / kWindowFrames;
        if (crossedWindow)
            ASSERT_TRUE(moved == step || moved == step / std::abs(step)) << "output frame " << i;
        else
            ASSERT_EQ(moved, step) << "output frame " << i;
        previous = frame;
    }
}

TEST_F(TTAudioPlayerPlayback, AtDoubleSpeedStepsTwoFramesAndBackwardsOne)
{
    load(60000);
    deck.player().setSpeed(1);
    const uint32_t fastBuffer = 12;
    ASSERT_TRUE(deck.beforeBuffer(fastBuffer, [&] { deck.player().setSpeed(2); }));
    // 2000 frames of ramp, then steady.
    const uint64_t fastFrom = fastBuffer * uint64_t(kBufferFrames) + 2000;
    ASSERT_TRUE(deck.hearUntil(fastFrom + 5 * kBufferFrames));
    expectSteadySteps(deck.heard(), fastFrom, 5 * kBufferFrames, 2);

    const uint32_t backBuffer = uint32_t(deck.heardFrames() / kBufferFrames) + 4;
    ASSERT_TRUE(deck.beforeBuffer(backBuffer, [&] { deck.player().setSpeed(-1); }));
    // From 2 to -1: 6000 frames of ramp.
    const uint64_t backFrom = backBuffer * uint64_t(kBufferFrames) + 6000;
    ASSERT_TRUE(deck.hearUntil(backFrom + 12 * kBufferFrames));
    expectSteadySteps(deck.heard(), backFrom, 12 * kBufferFrames, -1);
}

TEST_F(TTAudioPlayerPlayback, EndOfTheRecordIsFollowedBySilenceForGood)
{
    load(10000);
    deck.player().setSpeed(1);
    expectRecordFrames(secondWindowFrame(), kWindowFrames, 10000 - kWindowFrames);
    expectSilence(steadyStart() + 10000, 3 * kWindowFrames);
    const float position = deck.player().positionInFile();
    EXPECT_LE(position, 1);
    EXPECT_GT(position, 1 - float(kWindowBytes) / filesize());
}

// Plays a record of 10000 frames (two and a half windows) without repeat,
// turns to -1 `afterTheEnd` output frames past its end, and checks that the
// record's frames come back one by one from its last. `steadyStart`: the
// output frame where steady speed 1 would have played the record's first
// frame.
void expectBackwardsFromTheEnd(Deck& deck, uint64_t steadyStart, uint64_t afterTheEnd)
{
    deck.player().setSpeed(1);
    const uint32_t backBuffer = uint32_t((steadyStart + 10000 + afterTheEnd) / kBufferFrames) + 1;
    ASSERT_TRUE(deck.beforeBuffer(backBuffer, [&] { deck.player().setSpeed(-1); }));
    // From 1 to -1 takes 4000 frames, which end about where they began: in
    // the silence, run back through before the record's last frame.
    const uint64_t backFrom = backBuffer * uint64_t(kBufferFrames) + 4000;
    const uint64_t silenceLimit = afterTheEnd + 2 * kWindowFrames;
    ASSERT_TRUE(deck.hearUntil(backFrom + silenceLimit + 10000));
    uint64_t last = backFrom;
    while (last < backFrom + silenceLimit && deck.heard()[2 * last] == 0 && deck.heard()[2 * last + 1] == 0)
        ++last;
    EXPECT_GT(last, backFrom) << "the silence comes first";
    ASSERT_EQ(recordFrameOf(&deck.heard()[2 * last]), std::optional<int64_t>(9999));
    // Down to the first window, which is only heard going forwards: across
    // the start of the window that held the end, and of the one before.
    expectSteadySteps(deck.heard(), last, 10000 - kWindowFrames, -1);
}

TEST_F(TTAudioPlayerPlayback, BackwardsRightAfterTheEndPlaysEveryFrameBackFromTheLast)
{
    load(10000);
    // Still inside the window that holds the end.
    expectBackwardsFromTheEnd(deck, steadyStart(), 0);
}

TEST_F(TTAudioPlayerPlayback, BackwardsLongAfterTheEndPlaysEveryFrameBackFromTheLast)
{
    load(10000);
    // Windows of silence later: the way back to the record is no longer.
    expectBackwardsFromTheEnd(deck, steadyStart(), 3 * kWindowFrames);
}

TEST_F(TTAudioPlayerPlayback, RepeatingFollowsTheLastFramesWithTheFirstDirectly)
{
    load(10000);
    deck.player().setRepeats(true);
    deck.player().setSpeed(1);
    expectRecordFrames(secondWindowFrame(), kWindowFrames, 10000 - kWindowFrames);
    for (int round = 1; round < 4; ++round)
        expectRecordFrames(steadyStart() + round * 10000u, 0, 10000);
}

TEST_F(TTAudioPlayerPlayback, BackwardsIntoTheFirstWindowIsSilentAndForwardsAgainPlaysFromTheStart)
{
    load(20000);
    deck.player().setSpeed(1);
    // Second window, about 1000 frames in.
    const uint32_t backBuffer = bufferPlayingWindowPlace(1000, 1500, 10);
    ASSERT_GE(recordFrameAtBuffer(backBuffer), int64_t(kWindowFrames));
    ASSERT_TRUE(deck.beforeBuffer(backBuffer, [&] { deck.player().setSpeed(-1); }));
    // The ramp through 0 to -1 takes 4000 frames; then down to the window's
    // first frame, and silence below it.
    const uint64_t backFrom = backBuffer * uint64_t(kBufferFrames) + 4000;
    ASSERT_TRUE(deck.hearUntil(backFrom + 2000 + 2 * kBufferFrames));
    const std::optional<int64_t> steadyFrame = recordFrameOf(&deck.heard()[2 * backFrom]);
    ASSERT_TRUE(steadyFrame);
    const uint64_t count = uint64_t(*steadyFrame - kWindowFrames + 1);
    expectRecordFrames(backFrom, *steadyFrame, count, -1);
    // The first silent frame is played from the last frame of a silent
    // buffer. Where going forwards again runs off that buffer's end (and the
    // record restarts) follows from the steps; the turn is put where the
    // speed is back at 1 by then, so the record's frames come unaltered.
    const uint64_t silentFrom = backFrom + count;
    uint32_t forwardBuffer = uint32_t(silentFrom / kBufferFrames) + 4;
    for (;; ++forwardBuffer) {
        Motion motion { -1, float(2 * kWindowFrames - 2) };
        for (uint64_t frame = silentFrom; motion.index < float(2 * kWindowFrames); ++frame) {
            motion.step(frame < forwardBuffer * uint64_t(kBufferFrames) ? -1.0f : 1.0f);
            if (motion.index < 0)
                motion.index = float(2 * kWindowFrames - 2);
        }
        if (motion.speed == 1)
            break;
    }
    int16_t last[2] = { 0, 0 };
    ASSERT_TRUE(deck.beforeBuffer(forwardBuffer, [&] {
        const float position = deck.player().positionInFile();
        EXPECT_LT(position, 0);
        EXPECT_GE(position, -float(kWindowBytes) / filesize());
        // What the smoothing last held, from the turn inside the record.
        last[0] = audioEngineState().lastSample[0].load();
        last[1] = audioEngineState().lastSample[1].load();
        deck.player().setSpeed(1);
    }));
    const uint64_t turn = forwardBuffer * uint64_t(kBufferFrames);
    expectSilence(silentFrom, turn - silentFrom);
    // Turning round in silence, the smoothing fades out what it last held.
    Motion motion { -1, float(2 * kWindowFrames - 2) - 2 * float(turn - silentFrom) };
    while (motion.index < 0)
        motion.index += float(2 * kWindowFrames);
    std::vector<int16_t> turning;
    while (motion.index < float(2 * kWindowFrames)) {
        const float speed = std::fabs(motion.step(1));
        for (int16_t& sample : last) {
            if (speed < 0.58)
                sample = int16_t(double(speed) * (sample / 2) * (1 / 0.58));
            turning.push_back(speed < 0.58 ? sample : 0);
        }
        if (motion.index < 0)
            motion.index = float(2 * kWindowFrames - 2);
    }
    ASSERT_EQ(motion.speed, 1);
    expectHeard(turn, turning);
    expectRecordFrames(turn + turning.size() / 2, 0, 2 * kWindowFrames);
}

TEST_F(TTAudioPlayerPlayback, FilterRunsOverEachBufferWhileOnAndKeepsItsHistoryWhileOff)
{
    load(40000);
    deck.player().setEffects(true);
    deck.player().setCutoff(0.3f);
    deck.player().setSpeed(1);
    // Fresh history: the primed silence is not filtered.
    TTFilterState offline;
    TTLowPassFilter::reset(offline, kRate);
    offline.cutoff.store(TTLowPassFilter::cutoffForKnob(0.3f, kRate));
    const uint64_t frames = leadInFrames() + 2 * kWindowFrames;
    std::vector<int16_t> filtered = firstStart(frames);
    TTLowPassFilter::process(offline, filtered.data(), uint32_t(frames), kRate);
    expectHeard(kPrimedFrames, filtered);

    TTFilterState& engine = audioEngineState().filter;
    const uint32_t offBuffer = uint32_t(deck.heardFrames() / kBufferFrames) + 4;
    float historyWhenOff = 0;
    ASSERT_TRUE(deck.beforeBuffer(offBuffer, [&] { deck.player().setEffects(false); }));
    ASSERT_TRUE(deck.beforeBuffer(offBuffer + 3, [&] { historyWhenOff = engine.mY1l.load(); }));
    const int64_t offFrame = recordFrameAtBuffer(offBuffer);
    expectRecordFrames(offBuffer * uint64_t(kBufferFrames), offFrame, 3 * kBufferFrames);
    const uint32_t onBuffer = offBuffer + 6;
    ASSERT_TRUE(deck.beforeBuffer(onBuffer, [&] {
        EXPECT_EQ(engine.mY1l.load(), historyWhenOff);
        deck.player().setEffects(true);
    }));
    // On again, the filter goes on from the history it had.
    for (std::atomic<float>* value : { &offline.mX1l, &offline.mX2l, &offline.mY1l, &offline.mY2l, &offline.mX1r,
             &offline.mX2r, &offline.mY1r, &offline.mY2r })
        value->store(0);
    offline.mX1l.store(engine.mX1l.load());
    offline.mX2l.store(engine.mX2l.load());
    offline.mY1l.store(engine.mY1l.load());
    offline.mY2l.store(engine.mY2l.load());
    offline.mX1r.store(engine.mX1r.load());
    offline.mX2r.store(engine.mX2r.load());
    offline.mY1r.store(engine.mY1r.load());
    offline.mY2r.store(engine.mY2r.load());
    offline.limiterGain.store(engine.limiterGain.load());
    offline.limiterHold.store(engine.limiterHold.load());
    const int64_t onFrame = recordFrameAtBuffer(onBuffer);
    filtered.assign(record.begin() + 2 * onFrame, record.begin() + 2 * (onFrame + kBufferFrames));
    TTLowPassFilter::process(offline, filtered.data(), kBufferFrames, kRate);
    expectHeard(onBuffer * uint64_t(kBufferFrames), filtered);
}

TEST_F(TTAudioPlayerPlayback, ANewPlayerStandsStillWhateverTheLastOneDid)
{
    load(20000);
    deck.player().setSpeed(1);
    ASSERT_TRUE(deck.hearUntil(secondWindowFrame() + 100));
    // As the deck does: the old player stops before the new one is made.
    deck.player().stop();
    Deck next;
    ASSERT_TRUE(next.load(directory.file("record.wav")));
    ASSERT_TRUE(next.hearUntil(12 * kBufferFrames));
    for (int16_t sample : next.heard())
        ASSERT_EQ(sample, 0);
}

class TTAudioPlayerLoading : public testing::Test {
protected:
    fixtures::TemporaryDirectory directory;
};

#ifdef SOLMIRA_THREAD_CHECKS
// A new player resets what the old one's render writes: made while the old
// one still plays, it would race with that render.
TEST_F(TTAudioPlayerLoading, MakingAPlayerWhileAnotherPlaysAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto path = directory.file("first.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
        fixtures::patternSamples(4410, 2)));
    platform::AudioOutput::useNullSink();
    auto first = TTAudioPlayer::create(path.string());
    ASSERT_TRUE(first->load());
    EXPECT_DEATH(TTAudioPlayer::create(path.string()), "stop the old player before making the new one");
    first->stop();
    // Once it has stopped, the next one may come.
    auto next = TTAudioPlayer::create(path.string());
    EXPECT_TRUE(next->load());
    next->stop();
    platform::AudioOutput::useDeviceSink();
}
#endif

TEST_F(TTAudioPlayerLoading, ARecordThatFailsToOpenMakesLoadAnswerNoAfterItsWait)
{
    const auto path = directory.file("notes.wav");
    ASSERT_TRUE(fixtures::writeText(path, "not a record"));
    platform::AudioOutput::useNullSink();
    auto player = TTAudioPlayer::create(path.string());
    testing::internal::CaptureStdout();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(player->load());
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't open audiofile in function: TTAudioFile 0\n");
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->positionInFile(), 0);
    player->stop();
    player->stop();
    std::weak_ptr<TTAudioPlayer> gone = player;
    player.reset();
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }, std::chrono::seconds(5)));
    platform::AudioOutput::useDeviceSink();
}

TEST_F(TTAudioPlayerLoading, StopTwiceWhilePlayingIsHarmless)
{
    const auto path = directory.file("record.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
        fixtures::sineSamples(44100, 2, 44100)));
    Deck deck;
    ASSERT_TRUE(deck.load(path));
    deck.player().setSpeed(1);
    ASSERT_TRUE(deck.hearUntil(10000));
    deck.player().stop();
    EXPECT_FALSE(deck.player().isPlaying());
    deck.player().stop();
}

TEST_F(TTAudioPlayerLoading, KnobsReadTheFilterOfTheLoadedRecord)
{
    struct Case {
        int rate;
        float cutoffKnob;
    };
    for (const Case& c : { Case { 44100, 0.9945578f }, Case { 8000, 0.97f } }) {
        SCOPED_TRACE(c.rate);
        const auto path = directory.file("record" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 2,
            fixtures::patternSamples(c.rate, 2)));
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        EXPECT_EQ(audioEngineState().filter.cutoff.load(), float(c.rate) / 4);
        EXPECT_FLOAT_EQ(deck.player().cutoff(), c.cutoffKnob);
        EXPECT_EQ(deck.player().resonance(), 0.5f);
        EXPECT_FALSE(deck.player().areEffectsOn());
        deck.player().setCutoff(1);
        EXPECT_EQ(audioEngineState().filter.cutoff.load(), 60 + float(c.rate) / 4);
        EXPECT_FLOAT_EQ(deck.player().cutoff(), 1);
        deck.player().setCutoff(0);
        EXPECT_EQ(audioEngineState().filter.cutoff.load(), 60);
        EXPECT_EQ(deck.player().cutoff(), 0);
    }
}

TEST_F(TTAudioPlayerLoading, SizesItsBuffersByTheRecordsRate)
{
    struct Case {
        int rate;
        float windowBytes;
    };
    for (const Case& c : { Case { 8000, 16000 }, Case { 22050, 44100 }, Case { 44100, 88200 }, Case { 48000, 96000 } }) {
        SCOPED_TRACE(c.rate);
        const auto path = directory.file("sized" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 2,
            fixtures::patternSamples(c.rate * 2, 2)));
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        // Standing still at the record's first frame, its first window in place.
        EXPECT_FLOAT_EQ(deck.player().positionInFile(), 0);
        EXPECT_EQ(deck.player().queueFormat().mSampleRate, c.rate);
        EXPECT_EQ(deck.player().currentBuffer()->sampleCount, uint32_t(c.windowBytes / 2));
        EXPECT_EQ(deck.player().currentBuffer()->byteLength, uint32_t(c.windowBytes));
    }
}

}

namespace {

// load waits for the loading thread's set-up and no longer: five records in
// a row take far less than the half second each that a fixed wait took.
TEST_F(TTAudioPlayerLoading, LoadReturnsOnceTheSetUpIsDone)
{
    const auto path = directory.file("prompt.wav");
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
        fixtures::patternSamples(44100, 2)));
    platform::AudioOutput::useNullSink();
    const auto started = std::chrono::steady_clock::now();
    for (int record = 0; record < 5; ++record) {
        auto player = TTAudioPlayer::create(path.string());
        ASSERT_TRUE(player->load());
        EXPECT_TRUE(player->isPlaying());
        player->stop();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    platform::AudioOutput::useDeviceSink();
}

// With short buffers a change of speed is heard within the three queued
// buffers of 256 frames and the one being rendered, not a third of a
// second later.
TEST_F(TTAudioPlayerLoading, InLowLatencyModeASpeedChangeIsHeardWithinFourShortBuffers)
{
    constexpr uint64_t kShortBuffer = 64;
    const auto path = directory.file("scratch.wav");
    const std::vector<int16_t> record = fixtures::patternSamples(4 * kRate, 2);
    ASSERT_TRUE(fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, record));
    platform::AudioOutput::useLowLatency(true);
    {
        Deck deck;
        ASSERT_TRUE(deck.load(path));
        deck.player().setSpeed(1);
        // Into the record, at speed 1.
        ASSERT_TRUE(deck.hearUntil(kWindowFrames * 3));
        const uint64_t touched = deck.heardFrames();
        ASSERT_TRUE(recordFrameOf(&deck.heard()[2 * (touched - 1)]).has_value());
        deck.player().setSpeed(2);
        ASSERT_TRUE(deck.hearUntil(touched + 10 * kShortBuffer));
        uint64_t frame = touched;
        while (frame < deck.heardFrames()
            && recordFrameOf(&deck.heard()[2 * frame]) == *recordFrameOf(&deck.heard()[2 * (frame - 1)]) + 1)
            ++frame;
        EXPECT_LE(frame - touched, 4 * kShortBuffer);
    }
    platform::AudioOutput::useLowLatency(false);
}

}
