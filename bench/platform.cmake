# SPDX-License-Identifier: GPL-3.0-or-later
# Cost of repainting the deck's window while the platter turns, on the
# program's own window and pictures.
if(TARGET solmira_deck)
    add_executable(RepaintBenchmark ${CMAKE_CURRENT_LIST_DIR}/RepaintBenchmark.cpp)
    target_link_libraries(RepaintBenchmark PRIVATE solmira_deck benchmark::benchmark Qt6::Widgets)
    target_compile_definitions(RepaintBenchmark PRIVATE SOLMIRA_BENCH_RESOURCE_DIR="${SOLMIRA_RESOURCE_DIR}")
    if(TARGET solmira_resources)
        add_dependencies(RepaintBenchmark solmira_resources)
    endif()
endif()
