# SPDX-License-Identifier: GPL-3.0-or-later
# Drawing view trees: what opaque pictures cover is left out beneath them,
# and the painting handed to the pool thread.
solmira_add_test(PlatformCoverTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CoverTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ChangedAreaTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/DrawingOrderTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PoolPaintingTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/RegionUnionTests.cpp
    LIBRARIES solmira_platform Qt6::Test)
