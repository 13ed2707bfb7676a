// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/PictureSizes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>
#include <QString>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

const QString resourceDirectory = QStringLiteral(SOLMIRA_TEST_RESOURCE_DIR);

QImage load(const QString& fileName)
{
    return QImage(resourceDirectory + "/" + fileName);
}

TEST(GeneratedPictures, EveryPictureExistsAtTwiceItsPointSize)
{
    for (const picture_sizes::PictureSize& picture : picture_sizes::all) {
        SCOPED_TRACE(picture.name);
        const QImage image = load(QString(picture.name) + "@2x.png");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 2 * picture.width);
        EXPECT_EQ(image.height(), 2 * picture.height);
    }
}

TEST(GeneratedPictures, PageImagesAreJpegsAtTheirShownSize)
{
    const struct {
        const char* fileName;
        int size;
    } images[] = { { "SolmiraIcon.jpg", 57 }, { "html_delete.jpg", 20 } };
    for (const auto& page : images) {
        SCOPED_TRACE(page.fileName);
        const QImage image = load(page.fileName);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(page.size, page.size));
    }
}

// Alpha at a point given in points.
int alphaAt(const QImage& image, double x, double y)
{
    return qAlpha(image.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)));
}

struct Ring {
    double radius;
    bool opaque;
};

// Every point of each ring, every 45 degrees, is wholly opaque or wholly clear.
void expectRings(const QImage& picture, QPointF centre, const std::vector<Ring>& rings)
{
    ASSERT_FALSE(picture.isNull());
    for (const Ring& ring : rings) {
        for (double degrees = 0; degrees < 360; degrees += 45) {
            SCOPED_TRACE(testing::Message() << "radius " << ring.radius << " at " << degrees << " degrees");
            const double a = degrees * std::numbers::pi / 180;
            const int alpha = alphaAt(picture, centre.x() + ring.radius * std::cos(a), centre.y() + ring.radius * std::sin(a));
            if (ring.opaque)
                EXPECT_EQ(alpha, 255);
            else
                EXPECT_EQ(alpha, 0);
        }
    }
}

TEST(GeneratedPictures, RecordSurfaceIsOpaqueVinylWithATransparentCentreForTheLabel)
{
    expectRings(load("lp_surface@2x.png"), { 132, 132 },
                { { 0, false }, { 48, false }, { 52, true }, { 70.8, true }, { 100, true }, { 130, true }, { 134, false } });
}

// The record's turning part hides the corners of the square label (70.7
// points out) and leaves the rest to the still surface above it.
TEST(GeneratedPictures, RecordsTurningPartFramesTheLabelOnly)
{
    expectRings(load("lp_sized@2x.png"), { 132, 132 },
                { { 0, false }, { 48, false }, { 52, true }, { 70.8, true }, { 74, false }, { 100, false }, { 134, false } });
}

// Only the index mark on the rim turns with the platter.
TEST(GeneratedPictures, PlattersTurningPartIsItsIndexMarkOnly)
{
    const QImage turning = load("platter@2x.png");
    expectRings(turning, { 154, 154 }, { { 0, false }, { 100, false }, { 130, false } });
    EXPECT_EQ(alphaAt(turning, 154 + 145, 154), 255);
    EXPECT_EQ(alphaAt(turning, 154, 154 + 145), 0);
    EXPECT_EQ(alphaAt(turning, 154 - 145, 154), 0);
    expectRings(load("platter_surface@2x.png"), { 154, 154 }, { { 0, true }, { 100, true }, { 145, true }, { 155, false } });
}

TEST(GeneratedPictures, ToneArmCarriesItsStylusAndPivotWhereTheMotionDisplayExpectsThem)
{
    const QImage arm = load("tonearm@2x.png");
    ASSERT_FALSE(arm.isNull());
    EXPECT_EQ(alphaAt(arm, 8, 30), 255);
    EXPECT_EQ(alphaAt(arm, 187, 24), 255);
    // The stylus is the arm's tip: nothing solid lies beyond it (its soft
    // shadow may).
    for (double y = 0; y < 60; y += 0.5)
        EXPECT_LT(alphaAt(arm, 4, y), 255) << "at y " << y;
}

// The panel's picture names each knob (portrait frames (200, 60) and
// (200, 134), 64 x 64) just below it on screen, in the strip of portrait x
// 182 to 196 that the knobs and the numbers of their scales leave free:
// engraved letters on the panel's metal, not a bright box.
TEST(GeneratedPictures, EffectsPanelNamesEachKnobOnItsMetalBelowIt)
{
    const QImage panel = load("effectsview@2x.png");
    ASSERT_FALSE(panel.isNull());
    for (int knobTop : { 60, 134 }) {
        SCOPED_TRACE(knobTop);
        int brightest = 0;
        int bright = 0;
        int pixels = 0;
        for (int y = knobTop * 2; y < (knobTop + 64) * 2; ++y) {
            for (int x = 182 * 2; x < 196 * 2; ++x) {
                const int gray = qGray(panel.pixel(x, y));
                brightest = std::max(brightest, gray);
                bright += gray > 150;
                ++pixels;
            }
        }
        EXPECT_GT(brightest, 180) << "the knob's name";
        EXPECT_LT(bright, pixels / 4) << "the metal around its letters";
    }
}

struct Record {
    const char* fileName;
    int format;
};

const Record records[] = {
    { "Solmira Demo - Breakbeat.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
    { "Solmira Demo - Acid Loop.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
};

class DemoRecord : public testing::TestWithParam<Record> {
protected:
    void SetUp() override
    {
        const std::string path = std::string(SOLMIRA_TEST_RESOURCE_DIR) + "/" + GetParam().fileName;
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << path;
        samples.resize(static_cast<size_t>(info.frames * info.channels));
        const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        ASSERT_EQ(read, info.frames);
    }

    SF_INFO info {};
    std::vector<float> samples;
};

TEST_P(DemoRecord, IsAStereoRecordOfTenToTwentySecondsAt44100Hertz)
{
    EXPECT_EQ(info.format, GetParam().format);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_GE(seconds, 10);
    EXPECT_LE(seconds, 20);
}

TEST_P(DemoRecord, IsLoudButNeverClips)
{
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 0.98f);
}

TEST_P(DemoRecord, HasABeat)
{
    // Levels of 50 ms windows: a rhythm swings between hits and gaps, and
    // the hits keep coming through the whole record.
    const size_t window = static_cast<size_t>(info.samplerate / 20) * 2;
    std::vector<double> levels;
    for (size_t start = 0; start + window <= samples.size(); start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    ASSERT_GT(levels.size(), 200u);
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end() - 20);
    EXPECT_GT(*loudest, 4 * *quietest);
    for (size_t second = 0; second + 20 <= levels.size() - 20; second += 20) {
        const double loudestInSecond = *std::max_element(levels.begin() + static_cast<long>(second), levels.begin() + static_cast<long>(second + 20));
        EXPECT_GT(loudestInSecond, 0.1) << "silent second " << second / 20;
    }
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoRecord, testing::ValuesIn(records),
    [](const testing::TestParamInfo<Record>& record) { return std::string(record.param.format & SF_FORMAT_OGG ? "Ogg" : "Wave"); });

}
