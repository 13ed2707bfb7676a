# SPDX-License-Identifier: GPL-3.0-or-later
solmira_add_test(AudioQueueTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioQueueTest.cpp
    LIBRARIES solmira_platform_audio solmira_platform_audio_capture solmira_test_support
    THREADED)
# Its real-time cases play against a simulated device whose feeding margin
# is a few milliseconds, as a real device's is; fifteen other test programs
# starting beside it take that margin away, so it runs alone.
set_tests_properties(AudioQueueTest PROPERTIES RUN_SERIAL TRUE)
