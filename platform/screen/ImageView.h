// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/screen/Image.h"
#include "platform/screen/View.h"

namespace platform {

// Shows a picture scaled to its bounds. Image views do not accept touches
// unless told to. A view without a picture shows nothing.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    // The frame is the picture's size at the origin (empty without a picture).
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);

    void drawContent(QPainter& painter) const override;
    // A picture is known pixel by pixel: a round one turned about its
    // centre reaches no further than its disc, and its opaque part covers
    // what lies beneath.
    QRegion deviceCoverage(Coverage coverage, const QTransform& boundsToDevice) const override;

private:
    std::shared_ptr<Image> m_image;
};

}
