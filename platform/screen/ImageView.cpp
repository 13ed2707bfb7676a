// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/ImageView.h"

#include "platform/screen/render/PictureDrawing.h"
#include "platform/screen/QtConversions.h"

#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

namespace platform {

ImageView::ImageView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(image ? Rect(0, 0, image->size().width, image->size().height) : Rect())
{
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    if (image == m_image)
        return;
    // A picture repaints only as far as it reaches: both the old and the new.
    setNeedsDisplay();
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::drawContent(QPainter& painter) const
{
    View::drawContent(painter);
    if (m_image)
        drawPicture(painter, toQRectF(bounds()), *m_image);
}

QRegion ImageView::deviceCoverage(Coverage coverage, const QTransform& boundsToDevice) const
{
    if (!m_image)
        return View::deviceCoverage(coverage, boundsToDevice);
    if (coverage == Coverage::opaque)
        return coveredPixels(boundsToDevice, toQRectF(bounds()), *m_image);
    // A background colour fills the whole bounds beneath the picture.
    if (backgroundColor().isClear())
        return reachedPixels(boundsToDevice, toQRectF(bounds()), *m_image);
    return View::deviceCoverage(coverage, boundsToDevice);
}

}
