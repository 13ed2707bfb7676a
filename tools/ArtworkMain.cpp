// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture the program shows into the directory given as the one
// argument. Run at build time; prints nothing unless a picture fails.

#include "tools/ControlArt.h"
#include "tools/DeckArt.h"
#include "tools/IconArt.h"
#include "tools/PanelArt.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    // Fonts need a GUI application; no window is ever opened.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime directory and warns without one; a
    // temporary one does, as the tool keeps nothing there.
    QTemporaryDir runtimeDirectory;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDirectory.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDirectory.path()));
    int appArgc = 1;
    QGuiApplication application(appArgc, argv);
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const bool drawn = tools::DeckArt(directory).drawAll() && tools::ControlArt(directory).drawAll()
        && tools::PanelArt(directory).drawAll() && tools::IconArt(directory).drawAll();
    if (!drawn) {
        std::fprintf(stderr, "solmira_artwork: could not write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
