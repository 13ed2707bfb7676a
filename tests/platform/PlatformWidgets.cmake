# SPDX-License-Identifier: GPL-3.0-or-later
# The platform layer's widgets, driven through a landscape window.
solmira_add_test(PlatformWidgetTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WidgetTestWindow.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LabelWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RoundLabelWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AlertWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TabBarWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TableViewWidgetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RepaintWidgetTests.cpp
    LIBRARIES solmira_platform Qt6::Test)
