# SPDX-License-Identifier: GPL-3.0-or-later
# The command-line parser, before any application object exists.
solmira_add_test(CommandLineTest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    LIBRARIES solmira_platform)
target_compile_definitions(CommandLineTest PRIVATE SOLMIRA_VERSION="${PROJECT_VERSION}")
