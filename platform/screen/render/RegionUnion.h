// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: the union of many rectangles as one region. Adding
// rectangles to a QRegion one by one rebuilds its bands each time, which for
// the hundred or so tiles of a turned picture costs more than drawing them;
// swept band by band, the region is built once.

#include <QRect>
#include <QRegion>

#include <vector>

namespace platform {

QRegion unionOf(const std::vector<QRect>& rects);

}
