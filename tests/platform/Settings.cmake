# SPDX-License-Identifier: GPL-3.0-or-later
# The choices kept between runs: the file, and the command line over it.
# No application object: the program reads them before it makes one.
solmira_add_test(SettingsFileTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsFileTest.cpp
    LIBRARIES solmira_platform)
target_compile_definitions(SettingsFileTest PRIVATE SOLMIRA_VERSION="${PROJECT_VERSION}")
