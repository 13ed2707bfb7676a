# SPDX-License-Identifier: GPL-3.0-or-later
# Upload throughput of the transfer server against a bare socket-to-file copy.
if(TARGET solmira_transfer)
    add_executable(UploadThroughputBenchmark ${CMAKE_CURRENT_LIST_DIR}/UploadThroughputBenchmark.cpp
        ${CMAKE_SOURCE_DIR}/tests/audio/TemporaryDirectory.cpp)
    target_link_libraries(UploadThroughputBenchmark PRIVATE solmira_transfer Qt6::Widgets)
endif()
