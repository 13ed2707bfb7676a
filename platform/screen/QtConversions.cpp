// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/QtConversions.h"

#include <QColor>
#include <QRectF>
#include <QTransform>

namespace platform {

// Converts the views' transform, rectangle and colour into new Qt values field by field, the six
// transform numbers going in the order QTransform's six-argument constructor takes them.
QTransform toQTransform(const AffineTransform& transform)
{
    return QTransform(transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
}

QRectF toQRectF(Rect rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

QColor toQColor(Color color)
{
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

}
