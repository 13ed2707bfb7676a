// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: painting a window's surface on Qt's own pool
// thread. Qt's raster engine hands every batch of a hundred or so spans of a
// fill or picture to its global thread pool and waits for it, unless it is
// already running on one of the pool's threads; the playing deck draws a few
// dozen such batches per repaint, and waking a thread for each costs more
// than the drawing it shares out. Drawn on the pool's thread, the whole
// repaint is handed over once.

#include <functional>

class QImage;
class QPainter;

namespace platform {

// The one way into the pool thread's painting. Runs `paint` with a painter
// on `surface` on a thread of Qt's global pool, and returns once it is
// done: the caller's thread waits, so `paint` may use whatever the caller's
// thread owns, views included, and nothing else touches them meanwhile.
// The painter is limited to the surface's system clip, as a widget's
// painter is while Qt repaints it.
//
// It serves one caller at a time: the painting is handed over through a
// single slot, and a second caller while one waits would take its place
// (debug builds abort). The window paints itself from the main thread
// only, so it never has to wait for another.
void paintOnPoolThread(QImage& surface, const std::function<void(QPainter&)>& paint);

}
