# SPDX-License-Identifier: GPL-3.0-or-later
# Distortion, smoothness and spectrum measures of a rendered tone, shared by
# the tests of the filter and the players.
add_library(solmira_tone_measures STATIC ${CMAKE_CURRENT_LIST_DIR}/ToneMeasures.cpp)
