# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of one motion tick and of the display step it queues (on the deck's
# views, hence the deck).
add_executable(TickBenchmark ${CMAKE_CURRENT_LIST_DIR}/TickBenchmark.cpp)
target_link_libraries(TickBenchmark PRIVATE solmira_deck benchmark::benchmark)
