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

    bool drawPlatter();
    bool drawRecord();
    bool drawToneArm();
    bool drawToneArmBase();
    bool drawDeckBackground();

private:
    QString m_directory;
};

}
