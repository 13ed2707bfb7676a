# SPDX-License-Identifier: GPL-3.0-or-later
# The render callback's throughput and the refills' cost; the delay the
# audio queue adds in front of its sink; and a check that a generated record
# plays through a real-time sink frame for frame.
if(NOT TARGET PkgConfig::VORBIS_CODEC)
    pkg_check_modules(VORBIS_CODEC REQUIRED IMPORTED_TARGET vorbis ogg)
endif()
set(player_bench_fixtures
    ${CMAKE_SOURCE_DIR}/tests/audio/RecordFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/TemporaryDirectory.cpp)
set(player_bench_libraries solmira_audio solmira_platform_audio_capture PkgConfig::SNDFILE PkgConfig::VORBISENC PkgConfig::VORBIS_CODEC)

add_executable(RenderBenchmark ${CMAKE_CURRENT_LIST_DIR}/RenderBenchmark.cpp ${player_bench_fixtures})
target_link_libraries(RenderBenchmark PRIVATE ${player_bench_libraries} benchmark::benchmark)

add_executable(QueueLatencyBenchmark ${CMAKE_CURRENT_LIST_DIR}/QueueLatencyBenchmark.cpp)
target_link_libraries(QueueLatencyBenchmark PRIVATE solmira_platform_audio solmira_platform_audio_capture)

add_executable(PlaybackCheck ${CMAKE_CURRENT_LIST_DIR}/PlaybackCheck.cpp ${player_bench_fixtures})
target_link_libraries(PlaybackCheck PRIVATE ${player_bench_libraries})

# The sound path through a private JACK server: gaps, touch-to-sound lag and
# idle CPU, printed as markdown tables (see the program's header).
add_executable(SoundPathBenchmark ${CMAKE_CURRENT_LIST_DIR}/SoundPathBenchmark.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/JackServer.cpp ${CMAKE_SOURCE_DIR}/tests/audio/ThreadFreezer.cpp
    ${player_bench_fixtures})
target_link_libraries(SoundPathBenchmark PRIVATE ${player_bench_libraries} solmira_test_support ${CMAKE_DL_LIBS})

# How soon a four-minute record is heard once chosen (see the program's header).
add_executable(FirstSoundBenchmark ${CMAKE_CURRENT_LIST_DIR}/FirstSoundBenchmark.cpp ${player_bench_fixtures})
target_link_libraries(FirstSoundBenchmark PRIVATE ${player_bench_libraries} solmira_test_support)

# The filter's (and the players') distortion and smoothness, as table rows.
add_executable(SoundQualityBenchmark ${CMAKE_CURRENT_LIST_DIR}/SoundQualityBenchmark.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/ToneMeasures.cpp ${player_bench_fixtures})
target_link_libraries(SoundQualityBenchmark PRIVATE ${player_bench_libraries} solmira_test_support)
