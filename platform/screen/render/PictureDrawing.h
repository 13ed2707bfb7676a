// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: drawing a picture into a rectangle as cheaply as the
// painter's transform allows. The deck repaints most of its landscape window
// every motion tick while a record plays, so this is the screen's hot path.

class QPainter;
class QRect;
class QRectF;
class QRegion;
class QTransform;

namespace platform {

class Image;

// The painter's whole device, in its pixels.
QRect devicePixels(const QPainter& painter);

// Draws `image` scaled into `target` (in the painter's current coordinates).
void drawPicture(QPainter& painter, const QRectF& target, const Image& image);

// The device pixels that drawPicture, at full opacity through a painter
// whose device transform is `targetToDevice`, surely paints opaquely: what
// is beneath them need not be drawn. Empty where that cannot be told cheaply.
QRegion coveredPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image);

// Limits the painter's drawing to `region`, given in device pixels. Set in
// device pixels, a region stays a set of rectangles rather than becoming a
// path, which costs far more to clip by.
void clipInDevicePixels(QPainter& painter, const QRegion& region);

// The device pixels outside which drawPicture, through a painter whose
// device transform is `targetToDevice`, leaves every pixel untouched: a
// round picture turned about its centre reaches no further than its visible
// disc, and a thin one no further than its visible tiles.
QRegion reachedPixels(const QTransform& targetToDevice, const QRectF& target, const Image& image);

}
