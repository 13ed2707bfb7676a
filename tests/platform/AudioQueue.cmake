solmira_add_test(AudioQueueTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioQueueTest.cpp
    LIBRARIES solmira_platform_audio
    THREADED)
