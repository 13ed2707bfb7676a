// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// The keys the program has shortcuts on. The window passes on no others, and
// none pressed with Control, Alt or Meta held, which belong to the desktop.
// `enter` is Return or the keypad's Enter.
enum class Key { space, digit0, digit3, digit4, letterR, up, down, f1, f2, f3, f4, f5, enter, escape };

// What the window's keyboard reaches: the one object that turns key presses
// into the program's actions.
class KeyResponder {
public:
    virtual ~KeyResponder() = default;
    // `isAutoRepeat` for the presses a held key repeats.
    virtual void keyPressed(Key key, bool isAutoRepeat) = 0;
};

}
