// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace tools {

// The deck's own controls: start/stop, 33/45, the pitch fader and its knob,
// and the repeat toggle. Each function writes one picture into `directory`.
class ControlArt {
public:
    explicit ControlArt(QString directory) : m_directory(std::move(directory)) { }

    bool drawAll();

    bool drawStartButton(bool lit);
    // The pair with the `chosen` key (33 or 45) lit.
    bool drawSpeedButtons(int chosen);
    bool drawSliderTrack();
    bool drawFaderKnob();
    bool drawRepeatButton(bool lit);

private:
    QString m_directory;
};

}
