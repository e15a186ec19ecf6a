# Install rules, in three components that map onto the binary packages:
#   runtime  the shared library (libtextkit.so.1)
#   dev      headers, the static library, the libtextkit.so link, the CMake package, textkit.pc
#   tools    the textkit tool and its manual page (installed from tools/)
#
# A shared and a static build of the same version install side by side into one prefix: each
# exports its own targets file, and the package configuration picks one (see
# textkit-config.cmake.in). Everything else the two builds install is identical.
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/textkit/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textkit
        COMPONENT dev
        FILES_MATCHING PATTERN "*.h"
        PATTERN "internal" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/include/textkit/core/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textkit/core
        COMPONENT dev)

if(TEXTKIT_SHARED)
    set(textkit_kind shared)
else()
    set(textkit_kind static)
endif()
# The include directory comes from the target's INSTALL_INTERFACE alone, so it is listed once.
install(TARGETS textkit EXPORT textkit-${textkit_kind}-targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

set(textkit_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/textkit)
install(EXPORT textkit-${textkit_kind}-targets
        NAMESPACE textkit::
        DESTINATION ${textkit_config_dir}
        COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/textkit-config.cmake.in
    ${PROJECT_BINARY_DIR}/textkit-config.cmake
    INSTALL_DESTINATION ${textkit_config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/textkit-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/textkit-config.cmake
              ${PROJECT_BINARY_DIR}/textkit-config-version.cmake
        DESTINATION ${textkit_config_dir}
        COMPONENT dev)

# pkg-config: the prefix is derived from the file's own place, so the installed tree can move.
file(RELATIVE_PATH textkit_pc_to_prefix
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" textkit_pc_to_prefix "${textkit_pc_to_prefix}")
set(TEXTKIT_PC_PREFIX "\${pcfiledir}/${textkit_pc_to_prefix}")
math(EXPR TEXTKIT_ICU_NEXT_MAJOR "${TEXTKIT_ICU_MAJOR} + 1")
configure_file(${PROJECT_SOURCE_DIR}/cmake/textkit.pc.in ${PROJECT_BINARY_DIR}/textkit.pc.in @ONLY)
# The library's file name carries the Debug postfix, so it is known per configuration only.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/textkit-$<CONFIG>.pc
     INPUT ${PROJECT_BINARY_DIR}/textkit.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/textkit-$<CONFIG>.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        RENAME textkit.pc
        COMPONENT dev)

# Installed into a directory the dynamic linker searches anyway (/usr/lib/<arch>, as in the
# Debian packages), the tool needs no run path of its own to find the library.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" textkit_system_libdir)
if(TARGET textkit_tool AND textkit_system_libdir GREATER -1)
    set_target_properties(textkit_tool PROPERTIES INSTALL_RPATH "")
endif()
