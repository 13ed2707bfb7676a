# The program's real output path (PortAudio's JACK interface) against a
# private JACK server on the dummy driver, one program per server period:
# PortAudio starts once per process, with the server it finds then.
foreach(period 1024 64)
    solmira_add_test(JackPlayback${period}Test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/JackPlaybackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/JackServer.cpp
        LIBRARIES solmira_audio solmira_record_fixtures
        THREADED)
    target_compile_definitions(JackPlayback${period}Test PRIVATE JACK_TEST_PERIOD=${period})
endforeach()
