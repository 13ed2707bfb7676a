# SPDX-License-Identifier: GPL-3.0-or-later
# The program's real output path (PortAudio's JACK interface) against a
# private JACK server on the dummy driver, one program per server period:
# PortAudio starts once per process, with the server it finds then. Not
# labelled threaded: JACK hands each cycle's buffers from client to client
# through its own uninstrumented synchronisation, so ThreadSanitizer would see
# only races that are none; the queue's threads have their own tests there.
foreach(period 1024 64 2048 4096)
    solmira_add_test(JackPlayback${period}Test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/JackPlaybackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/JackServer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/JackProgramOutput.cpp ${CMAKE_CURRENT_LIST_DIR}/ThreadFreezer.cpp
        LIBRARIES solmira_audio solmira_record_fixtures solmira_test_support)
    target_compile_definitions(JackPlayback${period}Test PRIVATE JACK_TEST_PERIOD=${period} JACK_TEST_SYNCHRONOUS=1)
    # Every JACK server of a user shares one registry of clients and shared
    # memory: with two servers starting and taking clients at once, a client
    # could fail to open on its own server (seen on a busy machine, about one
    # run in five). One at a time, beside the other tests.
    set_tests_properties(JackPlayback${period}Test PROPERTIES RESOURCE_LOCK jack_registry)
endforeach()

# Stalls of the program's threads, on a server that goes on without a late
# client as a desktop's does, so that what a stall costs is heard. Periods of
# 1024 frames leave a busy machine 23 ms to run each cycle on time.
solmira_add_test(JackStallTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/JackPlaybackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/JackServer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/JackProgramOutput.cpp ${CMAKE_CURRENT_LIST_DIR}/ThreadFreezer.cpp
    LIBRARIES solmira_audio solmira_record_fixtures solmira_test_support)
target_compile_definitions(JackStallTest PRIVATE JACK_TEST_PERIOD=1024 JACK_TEST_SYNCHRONOUS=0)
set_tests_properties(JackStallTest PROPERTIES RESOURCE_LOCK jack_registry)
set_property(TEST JackStallTest APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=JackPlayback.PlaysOnWhileTheProgramsOtherThreadsStall")
