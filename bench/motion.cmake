# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of one motion tick and of the display step it queues.
add_executable(TickBenchmark ${CMAKE_CURRENT_LIST_DIR}/TickBenchmark.cpp)
target_link_libraries(TickBenchmark PRIVATE solmira_motion benchmark::benchmark)
