// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

class SettingsFile;
class Window;

// The window's size, its place on the desktop and whether it fills the
// screen, kept in `settings` under "window/...": the window opens as it was
// left (on a screen that is still there), and from then on every placement
// the user gives it is saved, a moment after it settles and when the window
// closes. Where the window manager first puts the window is not the user's
// doing and is not saved. Call before the window is shown.
void keepWindowPlacement(Window& window, SettingsFile& settings);

}
