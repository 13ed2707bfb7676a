# SPDX-License-Identifier: GPL-3.0-or-later
# The harness plays a player on a generated record through the capture sink.
add_library(solmira_playback_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/PlaybackHarness.cpp)
target_link_libraries(solmira_playback_harness PUBLIC solmira_audio solmira_platform_audio_capture solmira_test_support GTest::gtest)

solmira_add_test(TTAudioPlayerTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTAudioPlayerTest.cpp
    LIBRARIES solmira_audio solmira_playback_harness solmira_record_fixtures
    THREADED)

solmira_add_test(TTLowPassFilterTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTLowPassFilterTest.cpp
    LIBRARIES solmira_audio solmira_tone_measures solmira_test_support
    THREADED)

# Replaces operator new and interposes malloc, pthread_mutex_lock and the
# file calls, which the thread sanitizer also intercepts: so not labelled
# threaded.
solmira_add_test(TTAudioRenderRealTimeTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTAudioRenderRealTimeTest.cpp
    LIBRARIES solmira_audio solmira_playback_harness solmira_record_fixtures ${CMAKE_DL_LIBS})

solmira_add_test(TTDecodeAheadTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTDecodeAheadTest.cpp
    LIBRARIES solmira_audio solmira_record_fixtures solmira_test_support
    THREADED)

solmira_add_test(TTSincKernelTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTSincKernelTest.cpp
    LIBRARIES solmira_audio solmira_record_fixtures solmira_tone_measures)

solmira_add_test(TTSincPlayerTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTSincPlayerTest.cpp
    LIBRARIES solmira_audio solmira_playback_harness solmira_record_fixtures solmira_tone_measures)

solmira_add_test(TTAudioBufferMarginsTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTAudioBufferMarginsTest.cpp
    LIBRARIES solmira_audio solmira_record_fixtures)

solmira_add_test(TTAudioRenderStepTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTAudioRenderStepTest.cpp
    LIBRARIES solmira_audio solmira_playback_harness solmira_record_fixtures)

solmira_add_test(TTHandFollowTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTHandFollowTest.cpp
    LIBRARIES solmira_audio)
