# SPDX-License-Identifier: GPL-3.0-or-later
solmira_add_test(AudioFileTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFileTest.cpp
    LIBRARIES solmira_platform_audio solmira_record_fixtures)
