// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: where a window repaints when one of its views
// changes.

class QRegion;
class QTransform;

namespace platform {

class View;

// What a change to `view` can change on a device on which `top`, one of its
// ancestors, is placed by its frame and transform and then `topToDevice`:
// where it may draw, with a pixel more for antialiased edges, less what
// opaque views drawn above it cover. A turning picture beneath a still
// one repaints only where it shows.
QRegion changedAreaOnDevice(const View& view, const View& top, const QTransform& topToDevice);

}
