# SPDX-License-Identifier: GPL-3.0-or-later
# The program's real output path (PortAudio's JACK interface) against a
# private JACK server on the dummy driver, one program per server period:
# PortAudio starts once per process, with the server it finds then. Not
# labelled threaded: JACK hands each cycle's buffers from client to client
# through its own uninstrumented synchronisation, so ThreadSanitizer would see
# only races that are none; the queue's threads have their own tests there.
foreach(period 1024 64 4096)
    solmira_add_test(JackPlayback${period}Test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/JackPlaybackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/JackServer.cpp
        LIBRARIES solmira_audio solmira_record_fixtures)
    target_compile_definitions(JackPlayback${period}Test PRIVATE JACK_TEST_PERIOD=${period})
    # Every JACK server of a user shares one registry of clients and shared
    # memory: with two servers starting and taking clients at once, a client
    # could fail to open on its own server (seen on a busy machine, about one
    # run in five). One at a time, beside the other tests.
    set_tests_properties(JackPlayback${period}Test PROPERTIES RESOURCE_LOCK jack_registry)
endforeach()
