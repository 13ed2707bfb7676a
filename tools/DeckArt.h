// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace tools {

// The turntable itself: plinth, platter, record, tone arm and its base.
// Each function draws one picture and writes it into `directory`.
class DeckArt {
public:
    explicit DeckArt(QString directory) : m_directory(std::move(directory)) { }

    bool drawAll();

    // What turns (the platter's index mark, the record's middle round the
    // label) and what looks the same at every angle and is drawn unturned
    // (the platter's mat, rim and strobe dots; the record's grooves and
    // sheen) are pictures apart.
    bool drawPlatter();
    bool drawPlatterSurface();
    bool drawRecord();
    bool drawRecordSurface();
    bool drawToneArm();
    bool drawToneArmBase();
    bool drawDeckBackground();

private:
    QString m_directory;
};

}
