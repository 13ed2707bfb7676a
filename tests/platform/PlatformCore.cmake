# SPDX-License-Identifier: GPL-3.0-or-later
# The platform layer's core: views, the window and its input, pictures,
# timers, the main thread and the directories.
solmira_add_test(PlatformViewTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ViewTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ImageTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PictureDrawingTests.cpp
    LIBRARIES solmira_platform solmira_test_support Qt6::Test)

solmira_add_test(PlatformWindowTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/WindowTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TouchFrameTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/TimerTests.cpp
    LIBRARIES solmira_platform solmira_test_support Qt6::Test)

solmira_add_test(PlatformMainThreadTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/MainThreadTests.cpp
    LIBRARIES solmira_platform solmira_test_support Qt6::Test
    THREADED)

# Its own process: the defaults can only be read before the override.
solmira_add_test(PlatformDirectoriesTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/DirectoriesTests.cpp
    LIBRARIES solmira_platform Qt6::Test)

# Its own process and its own QApplication, made by the application loop.
solmira_add_test(PlatformApplicationTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApplicationTests.cpp
    LIBRARIES solmira_platform Qt6::Test)

# Its own process: it makes and destroys applications of its own.
solmira_add_test(PlatformMainThreadExitTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainThreadExitTests.cpp
    LIBRARIES solmira_platform solmira_test_support Qt6::Test
    THREADED)

# Its own process: the screen's pixel density is fixed when the application starts.
solmira_add_test(PlatformHighDensityTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HighDensityTests.cpp
    LIBRARIES solmira_platform Qt6::Test)

solmira_add_test(PlatformOffScreenThreadTests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlatformTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/OffScreenThreadTests.cpp
    LIBRARIES solmira_platform Qt6::Test
    THREADED)
