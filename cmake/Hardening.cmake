# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening that Debian builds its packages with, taken from
# dpkg-buildflags itself so that it follows the distribution: fortified
# string and memory calls, the stack protector, format checks, and a
# read-only relocation table bound at start (relro, bindnow). Position
# independent executables are the compiler's default already.
#
# Only the hardening flags are taken: the optimisation and debug flags stay
# the build type's. Sanitizer builds go without: their own checks cover the
# same faults, and the fortified calls hide accesses from them.
if(NOT SOLMIRA_SANITIZE STREQUAL "")
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
    return()
endif()

# solmira_hardening_flags(<variable> <CPPFLAGS|CXXFLAGS|LDFLAGS>)
function(solmira_hardening_flags variable kind)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-ffile-prefix-map=|^-fdebug-prefix-map=")
    set(${variable} ${flags} PARENT_SCOPE)
endfunction()

solmira_hardening_flags(preprocessor_flags CPPFLAGS)
solmira_hardening_flags(compiler_flags CXXFLAGS)
solmira_hardening_flags(linker_flags LDFLAGS)
# Fortified calls need the optimiser to see the object sizes; without it
# the compiler warns, and a Debug build has nothing to fortify with.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${preprocessor_flags}>" ${compiler_flags})
add_link_options(${linker_flags})
