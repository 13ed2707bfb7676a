// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// The longest time in seconds between the touch-downs of a double tap (or
// double click): the desktop's own setting where there is one.
double doubleTapInterval();

}
