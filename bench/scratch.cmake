# SPDX-License-Identifier: GPL-3.0-or-later
# The recorder of bench/scratch-metrics: the deck's sound from JACK, with
# when each frame was played.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_JACK REQUIRED IMPORTED_TARGET jack)
add_executable(ScratchRecorder ${CMAKE_CURRENT_LIST_DIR}/ScratchRecorder.cpp)
target_link_libraries(ScratchRecorder PRIVATE PkgConfig::BENCH_JACK)
