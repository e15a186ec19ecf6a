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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE textkit)
# Run-time dependencies come from the ELF files (dpkg-shlibdeps); libtextkit1 gets a shlibs
# file and the ldconfig trigger, so what links it depends on it in turn.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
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
# The library's ldconfig trigger (CPack's own postinst and postrm also run ldconfig).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${textkit_debian_dir}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libtextkit.triggers
               ${textkit_debian_dir}/triggers COPYONLY)

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The headers include ICU's, so building against textkit needs ICU's development files.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libicu-dev")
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
