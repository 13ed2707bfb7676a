# SPDX-License-Identifier: GPL-3.0-or-later
# The order of a sound thread's real-time requests, against a system of
# answers given by the test: no system bus needed.
solmira_add_test(RealTimePriorityTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealTimePriorityTest.cpp
    LIBRARIES solmira_platform_audio)
