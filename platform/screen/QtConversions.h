// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: the views' own geometry and colours as Qt's, for
// the widgets that draw with a QPainter and for the painter of view trees.

#include "platform/screen/Color.h"
#include "platform/screen/Geometry.h"

class QColor;
class QRectF;
class QTransform;

namespace platform {

QTransform toQTransform(const AffineTransform& transform);
QRectF toQRectF(Rect rect);
QColor toQColor(Color color);

}
