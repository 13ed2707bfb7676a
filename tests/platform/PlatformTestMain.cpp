// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for the whole test run, made before any test and gone
// after the last, so that windows, timers and painting work in every test.

#include "platform/screen/services/ProcessHeap.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As the program starts: the soak tests watch its memory.
    platform::allocateFromOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
