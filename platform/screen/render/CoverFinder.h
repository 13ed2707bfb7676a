// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: what the opaque views of a frame cover, by which
// the painter leaves out what would be drawn over anyway and a change
// repaints only where it shows.

#include <QRect>
#include <QRegion>

#include <cstddef>
#include <vector>

namespace platform {

class DrawingOrder;

struct Cover {
    // The covering view's place in drawing order.
    std::size_t place;
    // In device pixels.
    QRegion pixels;
};

// The covers of the views at `from` and after in `order`, in drawing order,
// cut to `limit` (everywhere when it is null). Only views drawn at full
// opacity, under no clipping ancestor, count; and only covers large enough
// to be worth a clip.
std::vector<Cover> findCovers(const DrawingOrder& order, QRect limit, std::size_t from = 0);

}
