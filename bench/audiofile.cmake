# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of the record reader's reads, as the player makes them.
if(NOT TARGET PkgConfig::VORBIS_CODEC)
    pkg_check_modules(VORBIS_CODEC REQUIRED IMPORTED_TARGET vorbis ogg)
endif()
add_executable(ReadBytesBenchmark
    ${CMAKE_CURRENT_LIST_DIR}/ReadBytesBenchmark.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/RecordFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/TemporaryDirectory.cpp)
target_link_libraries(ReadBytesBenchmark PRIVATE
    solmira_audio PkgConfig::SNDFILE PkgConfig::VORBISENC PkgConfig::VORBIS_CODEC benchmark::benchmark)
