// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/TTSincKernel.h"

#include "tests/audio/RecordFixtures.h"
#include "tests/audio/ToneMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the sinc kernel on its own, without a player: synthetic records are read at chosen frame
// positions, and the output is compared with the record's samples or measured as a tone. Both
// fixtures call prepare() before each test, ahead of any use of the kernel. Single reads cover
// whole frames and a steady level, while runs of reads through played() cover distortion,
// amplitude and aliasing.
constexpr double kRate = 44100;

// Plays `record` from frame `start` at a steady `speed` through the kernel.
std::vector<int16_t> played(const std::vector<int16_t>& record, double start, double speed, int frames)
{
    std::vector<int16_t> out;
    double position = start;
    for (int frame = 0; frame < frames; ++frame) {
        int16_t left;
        int16_t right;
        TTSincKernel::frameAt(record.data(), position, float(speed), left, right);
        out.push_back(left);
        out.push_back(right);
        // The position adds up in double, though the kernel gets the speed as a float. Nothing
        // here checks bounds, so callers must choose start, speed and length to stay inside the
        // record.
        position += speed;
    }
    return out;
}

class TTSincKernelTest : public testing::Test {
protected:
    void SetUp() override { TTSincKernel::prepare(); }
};

TEST_F(TTSincKernelTest, OnAFrameGivesThatFrameBitForBit)
{
    const std::vector<int16_t> record = fixtures::patternSamples(400, 2);
    for (float speed : { 1.0f, 0.5f, -1.0f, 0.0f }) {
        // Staying kReach frames from both ends keeps the kernel's neighbours inside the record.
        for (int frame = TTSincKernel::kReach; frame < 400 - TTSincKernel::kReach; ++frame) {
            int16_t left;
            int16_t right;
            TTSincKernel::frameAt(record.data(), frame, speed, left, right);
            ASSERT_EQ(left, record[size_t(2 * frame)]) << frame << " at " << speed;
            ASSERT_EQ(right, record[size_t(2 * frame + 1)]) << frame << " at " << speed;
        }
    }
    // One at zero and zero at the other whole offsets: on a frame, no neighbour mixes in.
    EXPECT_EQ(TTSincKernel::weight(0), 1);
    for (int offset = 1; offset < TTSincKernel::kHalfWidth; ++offset) {
        EXPECT_EQ(TTSincKernel::weight(offset), 0) << offset;
        EXPECT_EQ(TTSincKernel::weight(-offset), 0) << offset;
    }
}

TEST_F(TTSincKernelTest, PassesASteadyLevelAtEveryPhaseAndSpeed)
{
    const std::vector<int16_t> record(2 * 1000, -12345);
    for (float speed : { 1.0f, 0.3f, 1.7f, 4.0f, 8.0f, 30.0f }) {
        // Steps of 1/37 visit phases all the way between two frames; the weights must sum to one
        // at each, or the level would ripple.
        for (double position = 400; position < 401; position += 1.0 / 37) {
            int16_t left;
            int16_t right;
            TTSincKernel::frameAt(record.data(), position, speed, left, right);
            ASSERT_NEAR(left, -12345, 1) << position << " at " << speed;
            ASSERT_NEAR(right, -12345, 1) << position << " at " << speed;
        }
    }
}

struct ToneCase {
    double frequency;
    double speed;
    double limit;
};

class TTSincKernelTone : public testing::TestWithParam<ToneCase> {
protected:
    void SetUp() override { TTSincKernel::prepare(); }
};

// Between the frames, a tone of the record comes out as that tone, pitched.
TEST_P(TTSincKernelTone, ReadsBetweenTheFramesWithoutDistortion)
{
    const ToneCase& c = GetParam();
    const std::vector<int16_t> record = tone_measures::stereoSine(c.frequency, 0.5, 40000, kRate);
    // Both directions stay inside the 40000 frames: 200.25 + 30000 * 1.01 ends at 30500.25, and
    // 39799.25 - 30000 * 1.01 at 9499.25.
    const std::vector<int16_t> out = played(record, c.speed > 0 ? 200.25 : 39799.25, c.speed, 30000);
    EXPECT_LT(tone_measures::thdPlusNoiseDecibels(tone_measures::channel(out, 0), c.frequency * c.speed, kRate), c.limit);
    EXPECT_NEAR(tone_measures::toneAmplitude(tone_measures::channel(out, 1), c.frequency * c.speed, kRate), 0.5, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TTSincKernelTone,
    testing::Values(ToneCase { 1000, 1.01, -80 }, ToneCase { 5000, 1.01, -70 }, ToneCase { 10000, 1.01, -60 },
        ToneCase { 1000, 0.75, -80 }, ToneCase { 5000, 0.75, -70 }, ToneCase { 10000, 0.75, -60 },
        ToneCase { 1000, -1.01, -80 }, ToneCase { 10000, 0.1, -60 }));

// Played faster, the record's highs rise above what the output can carry:
// the widened kernel takes them out instead of folding them back down.
TEST_F(TTSincKernelTest, TakesOutWhatAFastSpeedWouldLiftAboveTheOutputsTop)
{
    // At double speed 15000 Hz becomes 30000 Hz, above the 22050 Hz top, and would fold back to
    // 14100 Hz.
    const std::vector<int16_t> record = tone_measures::stereoSine(15000, 0.5, 200000, kRate);
    for (double speed : { 2.0, 4.0, -3.0 }) {
        const double start = speed > 0 ? 200 : 199000;
        const std::vector<double> out = tone_measures::channel(played(record, start, speed, 20000), 0);
        double energy = 0;
        for (double value : out)
            energy += value * value;
        // The tiny term keeps the logarithm finite when the output is all zeros.
        EXPECT_LT(10 * std::log10(energy / double(out.size()) + 1e-30), -70) << speed;
    }
    // A tone the speed keeps below the top passes whole.
    const std::vector<int16_t> low = tone_measures::stereoSine(3000, 0.5, 200000, kRate);
    // 3000 Hz at speed 4 is 12000 Hz, still below the top, so the widened kernel must not dull it.
    const std::vector<double> out = tone_measures::channel(played(low, 200, 4, 20000), 0);
    EXPECT_NEAR(tone_measures::toneAmplitude(out, 12000, kRate), 0.5, 0.01);
}

}
