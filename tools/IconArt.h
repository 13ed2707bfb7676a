// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace tools {

// Small pictures: the tab bar's icons (white on transparent, drawn top up:
// the tab bar turns them itself), the upload page's icon and delete mark,
// and the window's icon.
// The program's icon alone, `pixels` square, as the desktop's menus and
// docks show it; written as a PNG to `path`. False on failure.
bool drawDesktopIcon(int pixels, const QString& path);

class IconArt {
public:
    explicit IconArt(QString directory) : m_directory(std::move(directory)) { }

    bool drawAll();

    bool drawDeckTab();
    bool drawRecordsTab();
    bool drawEffectsTab();
    bool drawScratchTab();
    bool drawWifiTab();
    bool drawPageIcon();
    bool drawDeleteMark();
    bool drawApplicationIcon();

private:
    QString m_directory;
};

}
