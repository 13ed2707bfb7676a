# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package of everything `cmake --install` puts in place, under /usr:
#   cmake --build <build dir> --target package
# Its dependencies on shared libraries are computed from the program itself
# (dpkg-shlibdeps); what the program loads at run time without linking it
# is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME solmira)
set(CPACK_PACKAGE_VENDOR "Solmira maintainers")
set(CPACK_PACKAGE_CONTACT "Solmira maintainers <maintainers@solmira.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual turntable: play and scratch records")
# The package's long description, below the summary line.
set(CPACK_PACKAGE_DESCRIPTION "Solmira is a single-deck virtual turntable for desktops and touch screens:
a motor with 33 and 45 rpm, pitch up to 20 %, scratching with a finger or
the mouse, a resonant low-pass filter and a scratch pad. It plays AIFF,
WAVE and Ogg Vorbis records.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debugging symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
# Qt opens the window through a platform plugin it loads by name, and draws
# its text with the fonts fontconfig finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
# The tests, benchmarks and build-time tools install nothing, so the package
# holds the program and its files only.
include(CPack)
