# SPDX-License-Identifier: GPL-3.0-or-later
# The JACK server ends while a record plays through it: a program of its
# own, since PortAudio starts once per process with the server it finds.
# Not labelled threaded, for the same reason as the playback tests.
solmira_add_test(JackOutputLossTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/JackOutputLossTest.cpp ${CMAKE_CURRENT_LIST_DIR}/JackServer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/JackProgramOutput.cpp
    LIBRARIES solmira_audio solmira_record_fixtures solmira_test_support)
set_tests_properties(JackOutputLossTest PROPERTIES RESOURCE_LOCK jack_registry)
