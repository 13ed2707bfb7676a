// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon for the desktop's menus and docks at each size
// the icon theme keeps, into <directory>/hicolor/<N>x<N>/apps/solmira.png.
// Run at build time; prints nothing unless an icon fails.

#include "tools/IconArt.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    for (int pixels : { 48, 64, 128, 256, 512 }) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(directory).arg(pixels);
        if (!QDir().mkpath(folder) || !tools::drawDesktopIcon(pixels, folder + QStringLiteral("/solmira.png"))) {
            std::fprintf(stderr, "solmira_desktop_icons: could not write the %d pixel icon into %s\n", pixels, argv[1]);
            return 1;
        }
    }
    return 0;
}
