// SPDX-License-Identifier: GPL-3.0-or-later
// The record's label: the shipped record picture over a white square with
// the record's name, composed off screen into the record image's picture.

#include "deck/GyrelViewController.h"

#include "platform/screen/Color.h"
#include "platform/screen/Image.h"
#include "platform/screen/ImageView.h"
#include "platform/screen/RoundLabel.h"

#include <filesystem>
#include <numbers>

namespace {

constexpr float labelSide = 100;
constexpr int labelLines = 4;
// The window shows two pixels per point; the label is drawn at that density
// so its text is as sharp as the rest of the deck.
constexpr float pixelsPerPoint = 2;

}

std::string GyrelViewController::labelTextForFile(const std::string& path)
{
    return std::filesystem::path(path).filename().stem().string();
}

std::shared_ptr<platform::Image> GyrelViewController::createVinylImageFromFile(const std::string& path) const
{
    platform::Rect bounds = m_outlets.vinylImage ? m_outlets.vinylImage->bounds() : platform::Rect();
    float side = bounds.height();
    platform::Rect square(bounds.x(), bounds.y(), side, side);

    platform::View container(square);

    // The record's hole is round: the name is set inside the circle, broken
    // between words.
    auto label = std::make_shared<platform::RoundLabel>(platform::Rect(side / 2 - labelSide / 2, side / 2 - labelSide / 2, labelSide, labelSide));
    label->setText(labelTextForFile(path));
    label->setTextColor(platform::Color::black());
    // Centred, the lines stay inside the record's round hole, which hides
    // the square's corners.
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setNumberOfLines(labelLines);
    label->setBackgroundColor(platform::Color::white());
    label->setTransform(platform::AffineTransform::rotation(static_cast<float>(std::numbers::pi / 2)));
    container.addSubview(label);

    // The record picture goes above the label: its transparent centre is
    // where the label shows through.
    auto record = std::make_shared<platform::ImageView>(platform::Image::named("lp_sized", "png"));
    record->setFrame(square);
    container.addSubview(record);

    std::shared_ptr<platform::Image> picture = platform::renderViewToImage(container, container.bounds().size, pixelsPerPoint);
    label->removeFromSuperview();
    record->removeFromSuperview();
    return picture;
}
