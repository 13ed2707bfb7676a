// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to platform/: guards the making of the Qt application object.
// Where Qt cannot open its platform (no display, or one it cannot reach), it
// reports a fatal error and aborts with a core dump; while a DisplayOpening
// lives, the program says instead in one line on standard error that there
// is no display to open a window on, and exits with status 1. The warnings
// Qt gives on the way are held back and passed on when the guard ends.

namespace platform {

class DisplayOpening {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;
};

}
