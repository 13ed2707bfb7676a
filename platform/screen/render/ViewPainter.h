// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: drawing view trees with QPainter, shared by the
// window, its snapshots and off-screen rendering. Everything is drawn as the
// screen shows it now (presentation frame and alpha).

class QColor;
class QPainter;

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

}
