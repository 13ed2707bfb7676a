# Cost of repainting the landscape window while the platter turns.
add_executable(RepaintBenchmark ${CMAKE_CURRENT_LIST_DIR}/RepaintBenchmark.cpp)
target_link_libraries(RepaintBenchmark PRIVATE solmira_platform benchmark::benchmark)
