// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace tools {

// The two panels that cover the deck: the filter panel with its knobs and
// switch, and the scratch pad. Each function writes one picture.
class PanelArt {
public:
    explicit PanelArt(QString directory) : m_directory(std::move(directory)) { }

    bool drawAll();

    bool drawEffectsPanel();
    bool drawKnobBackground();
    bool drawKnobMeter();
    bool drawEffectsButton(bool lit);
    bool drawScratchPad();
    // The pad's start/stop key lit, shown over it while the motor runs.
    bool drawScratchKeyLit();

private:
    QString m_directory;
};

}
