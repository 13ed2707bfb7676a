// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: drawing view trees with QPainter, shared by the
// window, its snapshots and off-screen rendering. Everything is drawn as the
// screen shows it now (presentation frame and alpha).

#include "platform/screen/QtConversions.h"

class QColor;
class QPainter;
class QRegion;
class QTransform;

namespace platform {

class View;

// Draws `view`'s content and its children in the painter's current
// coordinates, taken as the view's bounds, with the view's alpha and clip.
// A hidden view draws nothing. What opaque pictures drawn later cover is
// left out of the drawing beneath them.
void paintView(QPainter& painter, const View& view);
// The same, placed by the view's frame and transform in the painter's current
// coordinates, taken as the superview's.
void paintPlacedView(QPainter& painter, const View& view);
// The same over a backdrop of `backdrop`, filled wherever no opaque view
// covers the painter's device.
void paintPlacedViewOver(QPainter& painter, const View& view, const QColor& backdrop);

// What a change to `view` can change on a device on which `top`, one of its
// ancestors, is placed by its frame and transform and then `topToDevice`:
// where it may draw, with a pixel more for antialiased edges, less what
// opaque views drawn above it cover. A turning picture beneath a still
// one repaints only where it shows.
QRegion changedAreaOnDevice(const View& view, const View& top, const QTransform& topToDevice);

}
