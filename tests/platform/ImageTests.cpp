// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Directories.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// A resource directory of its own, with pictures the test writes.
class ResourcePictures : public ::testing::Test {
protected:
    // Runs before each test, so Image::named looks in that test's own empty folder. An ASSERT that
    // fails here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        overrideDirectories(music.path().toStdString(), resources.path().toStdString());
    }

    // The file's extension picks the format QImage writes. ASSERT_TRUE returns from the function
    // it stands in, so this one has to return void.
    void writePicture(const QString& file, QSize size, QColor color)
    {
        QImage pixels(size, QImage::Format_ARGB32);
        pixels.fill(color);
        ASSERT_TRUE(pixels.save(resources.filePath(file)));
    }

    // Each test gets a new fixture object, and QTemporaryDir deletes its folder when that object
    // goes, so no picture carries over to another test.
    QTemporaryDir music;
    QTemporaryDir resources;
};

}

TEST_F(ResourcePictures, PrefersTheDoubleSizePictureAtScaleTwo)
{
    writePicture("knob.png", { 10, 10 }, Qt::red);
    // The two files differ in colour, so the pixel read below tells which of them was loaded.
    writePicture("knob@2x.png", { 20, 20 }, Qt::blue);
    auto image = Image::named("knob", "png");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(2, image->scale());
    // 20 pixels at scale 2 make 10 units, the same size the plain picture would give, so layout
    // does not depend on which file was found.
    EXPECT_EQ(Size({ 10, 10 }), image->size());
    EXPECT_EQ(QColor(Qt::blue), image->pixels().pixelColor(0, 0));
}

TEST_F(ResourcePictures, FallsBackToThePlainPicture)
{
    writePicture("page.jpg", { 12, 8 }, Qt::white);
    auto image = Image::named("page", "jpg");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, image->scale());
    EXPECT_EQ(Size({ 12, 8 }), image->size());
}

TEST_F(ResourcePictures, MissingOrUndecodablePictureIsNoneAndItsViewShowsNothing)
{
    QFile broken(resources.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // This file exists but cannot be decoded, a different failure from the absent one; both have
    // to come back as a null pointer.
    broken.write("not a picture");
    broken.close();
    EXPECT_EQ(nullptr, Image::named("absent", "png"));
    EXPECT_EQ(nullptr, Image::named("broken", "png"));
    EXPECT_EQ(nullptr, Image::fromFile(resources.filePath("absent.png").toStdString()));

    ImageView view(Image::named("absent", "png"));
    // There is no picture to take a size from, so the frame is set by hand to give the view an
    // area that could show something.
    view.setFrame(Rect(0, 0, 8, 8));
    const QImage drawn = renderViewToImage(view, { 8, 8 })->pixels();
    EXPECT_EQ(0, drawn.pixelColor(4, 4).alpha());
}

TEST_F(ResourcePictures, ImageViewTakesThePictureSizeAndScalesItToItsBounds)
{
    writePicture("arm@2x.png", { 20, 40 }, Qt::green);
    ImageView view(Image::named("arm", "png"));
    // 20 x 40 pixels at scale 2 give a frame of 10 x 20.
    EXPECT_EQ(Rect(0, 0, 10, 20), view.frame());
    // The new frame is square while the picture is twice as high as wide. Fitted in proportion it
    // would be 15 wide and leave a corner empty, so green near both corners shows it is stretched.
    view.setFrame(Rect(0, 0, 30, 30));
    const QImage drawn = renderViewToImage(view, { 30, 30 })->pixels();
    EXPECT_EQ(QColor(Qt::green), drawn.pixelColor(1, 1));
    EXPECT_EQ(QColor(Qt::green), drawn.pixelColor(28, 28));
}

// Drawn pixel for pixel, as the 2x window draws the deck's pictures, a
// double-size picture fills its view: Qt's own idea of an "@2x" file's pixel
// ratio must not halve it again.
TEST_F(ResourcePictures, DoubleSizePictureDrawnPixelForPixelFillsItsView)
{
    writePicture("platter@2x.png", { 40, 40 }, Qt::green);
    ImageView view(Image::named("platter", "png"));
    ASSERT_EQ(Rect(0, 0, 20, 20), view.frame());
    // The last argument is the scale of the drawing: 20 x 20 units become 40 x 40 pixels. A
    // picture halved once more would cover only 20 of them and miss the pixel at 38, 38.
    const QImage drawn = renderViewToImage(view, { 20, 20 }, 2)->pixels();
    ASSERT_EQ(QSize(40, 40), drawn.size());
    EXPECT_EQ(QColor(Qt::green), drawn.pixelColor(1, 1));
    EXPECT_EQ(QColor(Qt::green), drawn.pixelColor(38, 38));
}

TEST_F(ResourcePictures, SavesAndReadsBackByTheExtension)
{
    QImage pixels(6, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    Image image(pixels, 2);
    for (const char* name : { "saved.png", "saved.jpg" }) {
        std::string path = music.filePath(name).toStdString();
        ASSERT_TRUE(image.save(path)) << name;
        // The file name carries no "@2x", so the scale is passed in again: 6 x 4 pixels at 2 give
        // 3 x 2. Only sizes are compared, since JPEG does not keep colours exactly.
        auto back = Image::fromFile(path, 2);
        ASSERT_NE(nullptr, back) << name;
        EXPECT_EQ(Size({ 3, 2 }), back->size()) << name;
    }
    // Saving into a folder that does not exist reports false and does not create the folder.
    EXPECT_FALSE(image.save(music.filePath("no/such/folder/saved.png").toStdString()));
}
