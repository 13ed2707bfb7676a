// SPDX-License-Identifier: GPL-3.0-or-later
#include "deck/GyrelViewController.h"

#include "platform/screen/services/Directories.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/deck/DeckTestSupport.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using platform::Point;

namespace {

// Checks the picture createVinylImageFromFile() makes for a record: a white label with the file's
// name, lying under a record picture whose centre is transparent. The fixture points the resources
// at an empty temporary directory, so a test has a record picture only if it calls
// writeRecordPicture() before labelFor(). The results are read pixel by pixel, with at() turning
// points into pixels.
constexpr float side = 264;
// The label spans 82 to 182, so its corners lie about 70.7 points from the centre at 132. A hole
// of radius 80 therefore shows all of it.
constexpr float transparentRadius = 80;

// A record picture like the shipped one: opaque grooves with a transparent
// centre where the label shows, drawn at two pixels per point.
void writeRecordPicture(const std::filesystem::path& path)
{
    QImage picture(static_cast<int>(side * 2), static_cast<int>(side * 2), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    // In this mode the ellipse erases to full transparency whatever the brush colour. The black
    // brush only makes sure that the shape is filled.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(side, side), transparentRadius * 2, transparentRadius * 2);
    // Painting has to end before the picture is saved.
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
}

class RecordLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before text can be drawn on an image.
        Deck::ensureApplication();
        platform::overrideDirectories(resources.path().string(), resources.path().string());
    }
    void TearDown() override { platform::overrideDirectories("", SOLMIRA_TEST_RESOURCE_DIR); }

    // Builds a controller with nothing but the vinyl outlet, which is all the picture needs. The
    // file itself need not exist, as only its name is used.
    std::shared_ptr<platform::Image> labelFor(const std::string& path)
    {
        GyrelViewController::Outlets outlets;
        outlets.vinylImage = std::make_shared<platform::ImageView>(platform::Rect(28, 82, side, side));
        GyrelViewController controller(outlets);
        return controller.createVinylImageFromFile(path);
    }

    // The colour at a point of the picture.
    static QColor at(const platform::Image& picture, Point point)
    {
        // Points are multiplied by the picture's scale, so at scale 2 the point (83, 83) reads
        // pixel (166, 166).
        return picture.pixels().pixelColor(static_cast<int>(point.x * picture.scale()), static_cast<int>(point.y * picture.scale()));
    }
    static bool isWhite(QColor c) { return c.alpha() == 255 && c.red() == 255 && c.green() == 255 && c.blue() == 255; }

    fixtures::TemporaryDirectory resources;
};

TEST_F(RecordLabel, TheLabelIsTheFileNameWithoutDirectoryAndLastExtension)
{
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        { "/music/Some Band - Track 1.ogg", "Some Band - Track 1" },
        { "/music/a.b.wav", "a.b" },
        { "/music/no extension", "no extension" },
        { "loop.AIFF", "loop" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GyrelViewController::labelTextForFile(c.path), c.text) << c.path;
}

TEST_F(RecordLabel, TheRecordSizedPictureShowsAWhiteLabelAtItsCentreUnderTheRecord)
{
    writeRecordPicture(resources.file("lp_sized@2x.png"));
    std::shared_ptr<platform::Image> picture = labelFor("/music/Some Band - Track 1.ogg");

    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (platform::Size { side, side }));
    EXPECT_EQ(picture->scale(), 2) << "as sharp as the 2x window";
    // The label's corners at (82, 82) and (182, 182), just inside and outside.
    for (Point inside : { Point { 83, 83 }, Point { 181, 83 }, Point { 83, 181 }, Point { 181, 181 } })
        EXPECT_TRUE(isWhite(at(*picture, inside))) << inside.x << ", " << inside.y;
    // At 80.5 a point is 51.5 from the centre on that axis, just past the label's half width of
    // 50. Even the diagonal ones are only about 72.8 away, still inside the hole, so nothing
    // covers them.
    for (Point outside : { Point { 80.5f, 80.5f }, Point { 183.5f, 183.5f }, Point { 80.5f, 132 } })
        EXPECT_EQ(at(*picture, outside).alpha(), 0) << outside.x << ", " << outside.y;
    // This point is 112 from the centre, beyond the hole's radius of 80, so the groove colour must
    // show.
    EXPECT_EQ(at(*picture, { 20, 132 }), QColor(40, 40, 40)) << "the record lies above the label";
}

TEST_F(RecordLabel, TheNameReadsUprightOnTheLandscapeScreen)
{
    std::shared_ptr<platform::Image> picture = labelFor("/music/WWWWWWWW.wav");
    ASSERT_TRUE(picture);
    // Ink of one line of text: on the portrait picture it runs along y when
    // the label is turned a quarter turn.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    const QImage& pixels = picture->pixels();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            QColor c = pixels.pixelColor(x, y);
            // Opaque dark pixels count as ink. No record picture is written in this test, so dark
            // grooves cannot be mistaken for text.
            if (c.alpha() == 255 && c.lightness() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With no ink found, right keeps its start value of -1, and the extents below would mean
    // nothing.
    ASSERT_GE(right, 0) << "the name is drawn";
    EXPECT_GT(bottom - top, 2 * (right - left));
}

TEST_F(RecordLabel, WithoutTheRecordPictureTheLabelAloneIsShown)
{
    std::shared_ptr<platform::Image> picture = labelFor("/music/x.wav");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (platform::Size { side, side }));
    EXPECT_TRUE(isWhite(at(*picture, { 90, 90 })));
    // The same point showed the groove colour when there was a record picture. Without one,
    // everything outside the label stays transparent.
    EXPECT_EQ(at(*picture, { 20, 132 }).alpha(), 0);
}

}
