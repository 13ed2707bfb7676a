#pragma once

// Internal to platform/: drawing a picture into a rectangle as cheaply as the
// painter's transform allows. The deck repaints most of its landscape window
// every motion tick while a record plays, so this is the screen's hot path.

class QPainter;
class QRectF;

namespace platform {

class Image;

// Draws `image` scaled into `target` (in the painter's current coordinates).
void drawPicture(QPainter& painter, const QRectF& target, const Image& image);

}
