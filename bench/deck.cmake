# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time, CPU and memory of the deck as the program runs it; run by
# bench/deck-metrics.
if(TARGET solmira_deck)
    add_executable(DeckMetrics ${CMAKE_CURRENT_LIST_DIR}/DeckMetrics.cpp ${CMAKE_CURRENT_LIST_DIR}/DeckOnJack.cpp
        ${CMAKE_SOURCE_DIR}/tests/audio/JackServer.cpp ${CMAKE_SOURCE_DIR}/tests/audio/ThreadFreezer.cpp)
    target_link_libraries(DeckMetrics PRIVATE solmira_deck solmira_test_support Qt6::Widgets PkgConfig::SNDFILE)
    target_compile_definitions(DeckMetrics PRIVATE SOLMIRA_BENCH_RESOURCE_DIR="${SOLMIRA_RESOURCE_DIR}")
    if(TARGET solmira_resources)
        add_dependencies(DeckMetrics solmira_resources)
    endif()
endif()
