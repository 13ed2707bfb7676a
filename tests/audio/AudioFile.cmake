# SPDX-License-Identifier: GPL-3.0-or-later
# Record files written on the spot for the audio tests (and anyone else's):
# the Vorbis encoder also needs libvorbis and libogg themselves.
if(NOT TARGET PkgConfig::VORBIS_CODEC)
    pkg_check_modules(VORBIS_CODEC REQUIRED IMPORTED_TARGET vorbis ogg)
endif()
add_library(solmira_record_fixtures STATIC
    ${CMAKE_CURRENT_LIST_DIR}/RecordFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemporaryDirectory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PipeFeeder.cpp)
target_link_libraries(solmira_record_fixtures PUBLIC
    PkgConfig::SNDFILE PkgConfig::VORBISENC PkgConfig::VORBIS_CODEC Threads::Threads)

solmira_add_test(TTAudioFileTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TTAudioFileTest.cpp
    LIBRARIES solmira_audio solmira_record_fixtures solmira_test_support
    THREADED)
