# Binary packages with CPack, built from the install rules (see cmake/TextkitInstall.cmake):
#
#   libtextkit1      component runtime   the shared library
#   libtextkit-dev   component dev       headers, libtextkit.a, the CMake package, textkit.pc
#   textkit-tools    component tools     the textkit tool and its manual page
#
# libtextkit-dev carries the static library as well, so a package build takes two build trees
# of one source: a static one, named by TEXTKIT_PACKAGE_STATIC_BUILD, and this shared one,
# configured with CMAKE_INSTALL_PREFIX=/usr. The README's "Packages" section has the commands.
set(TEXTKIT_PACKAGE_STATIC_BUILD "" CACHE PATH
    "A static build tree of this source whose library and CMake targets join libtextkit-dev")
set(TEXTKIT_PACKAGE_CONTACT "textkit authors <textkit@example.org>" CACHE STRING
    "The packages' Maintainer field")

# Each package carries the licence as its Debian copyright file and a Debian changelog. They
# are installed only for packaging (by component), never by a plain cmake --install.
set(textkit_debian_dir ${PROJECT_BINARY_DIR}/debian)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE textkit_license)
# The permission notice, without the title and copyright lines the header already gives.
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" textkit_license
       "${textkit_license}")
string(REGEX REPLACE "\n+$" "" textkit_license "${textkit_license}")
string(REGEX REPLACE "\n\n" "\n.\n" textkit_license "${textkit_license}")
string(REGEX REPLACE "\n" "\n " TEXTKIT_LICENSE_INDENTED "${textkit_license}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${textkit_debian_dir}/copyright
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${textkit_debian_dir}/changelog
               @ONLY)
find_program(TEXTKIT_GZIP gzip REQUIRED)
execute_process(COMMAND ${TEXTKIT_GZIP} -9 -n -c ${textkit_debian_dir}/changelog
                OUTPUT_FILE ${textkit_debian_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

set(textkit_package_names
    runtime:libtextkit${TEXTKIT_SOVERSION} dev:libtextkit-dev tools:textkit-tools)
foreach(entry IN LISTS textkit_package_names)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 component)
    list(GET entry 1 package)
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    install(FILES ${textkit_debian_dir}/copyright ${textkit_debian_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component}
            EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME textkit)
set(CPACK_PACKAGE_VENDOR "the textkit authors")
set(CPACK_PACKAGE_CONTACT "${TEXTKIT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/TextkitCPackOptions.cmake)
# Finishes each .deb as a distribution's tools would (see the script).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/TextkitDebianFinish.cmake)
set(CPACK_TEXTKIT_STRIP "${CMAKE_STRIP}")
set(CPACK_TEXTKIT_MULTIARCH_SAME libtextkit${TEXTKIT_SOVERSION} libtextkit-dev)
set(CPACK_TEXTKIT_LIBRARY_PACKAGE libtextkit${TEXTKIT_SOVERSION})

set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};textkit;ALL;/")
if(TEXTKIT_PACKAGE_STATIC_BUILD)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${TEXTKIT_PACKAGE_STATIC_BUILD};textkit;ALL;/")
endif()

set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "textkit shared library")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "textkit development files")
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DISPLAY_NAME "textkit command-line tool")
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

# Debian
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The architecture is the one the compiler builds for, not the build machine's, so a cross
# build (a toolchain file for aarch64-linux-gnu) makes arm64 packages. dpkg-architecture maps
# the GNU triplet; TextkitCPackOptions.cmake points dpkg-shlibdeps at that architecture.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(textkit_gnu_type ${CMAKE_LIBRARY_ARCHITECTURE})
else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                    OUTPUT_VARIABLE textkit_gnu_type OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
find_program(TEXTKIT_DPKG_ARCHITECTURE dpkg-architecture)
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND TEXTKIT_DPKG_ARCHITECTURE AND textkit_gnu_type)
    execute_process(COMMAND ${TEXTKIT_DPKG_ARCHITECTURE} -t${textkit_gnu_type} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND TEXTKIT_DPKG_ARCHITECTURE)
    execute_process(COMMAND ${TEXTKIT_DPKG_ARCHITECTURE} -a${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
                            -qDEB_HOST_MULTIARCH
                    OUTPUT_VARIABLE CPACK_TEXTKIT_DEB_HOST_MULTIARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${TEXTKIT_DPKG_ARCHITECTURE} -a${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
                            -qDEB_HOST_GNU_TYPE
                    OUTPUT_VARIABLE CPACK_TEXTKIT_DEB_HOST_GNU_TYPE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(CPACK_TEXTKIT_OBJDUMP "${CMAKE_OBJDUMP}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE textkit)
# Run-time dependencies come from the ELF files (dpkg-shlibdeps); libtextkit1 gets a symbols
# file, a shlibs file and the ldconfig trigger, so what links it depends on it in turn. Any
# later 1.x runs what was built against 1.0.0 (README, "Versioning"): the shlibs ask for
# libtextkit1 (>= 1.0.0), and the symbols file for the version that introduced each symbol used.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps runs in each component's staging directory; the tool's libtextkit.so.1 is in
# the runtime component's, beside it (the dependency on libtextkit1 comes from the components).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "../runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")

# Descriptions: the first line is the synopsis; CPack indents the rest.
set(textkit_about "textkit gives C++ programs exact and fast text handling: a Base64 text
codec with 76-character lines and a tolerant decoder, strict RFC 4648 block
codecs, string operations, \"0x\" hexadecimal text, Unicode lower-casing of
UTF-8 through ICU, and a whole-file reader.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "C++ text toolkit: Base64, hex, strings, lower-casing
${textkit_about}

This package contains the shared library.")
# The library's ldconfig trigger, which replaces the postinst and postrm that CPack writes to
# run ldconfig; TextkitDebianFinish.cmake removes those and writes the symbols file from
# TEXTKIT_SYMBOLS_FILE (see TextkitAbiCheck.cmake).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${textkit_debian_dir}/triggers)
set(CPACK_TEXTKIT_SYMBOLS_TEMPLATE ${TEXTKIT_SYMBOLS_FILE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libtextkit.triggers
               ${textkit_debian_dir}/triggers COPYONLY)

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The headers include ICU's and name its functions after the ICU major version the library was
# built with, so building against textkit needs ICU's development files of that major version,
# as textkit.pc and the CMake package require.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libicu-dev (>= ${TEXTKIT_ICU_MAJOR}), libicu-dev (<< ${TEXTKIT_ICU_NEXT_MAJOR})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "C++ text toolkit - development files
${textkit_about}

This package contains the headers, the static library, the CMake package and
the pkg-config file.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "C++ text toolkit - command-line tool
The textkit tool applies the library's codecs and text operations to files and
pipes: Base64, Base64url, Base32, Base32hex and Base16 encoding and decoding,
\"0x\" hexadecimal text, Unicode lower-casing, splitting and key-value listing.")

include(CPack)
