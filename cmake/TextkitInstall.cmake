# Install rules, in three components that map onto the binary packages:
#   runtime  the shared library (libtextkit.so.1)
#   dev      headers, the static library, the libtextkit.so link, the CMake package, and the
#            pkg-config files textkit.pc (shared) and textkit-static.pc (static)
#   tools    the textkit tool and its manual page (installed from tools/)
#
# A shared and a static build of the same version install side by side into one prefix: each
# exports its own targets file and pkg-config file, and the package configuration picks one
# (see textkit-config.cmake.in). So do a Release and a Debug build: the Debug library is
# libtextkitd, its pkg-config file textkitd.pc, and it installs no tool. Everything else the
# builds install is identical, so no install changes what another one put in the prefix.
include(CMakePackageConfigHelpers)

# Every public header, in the folder of its subsystem; internal/ folders stay private, and a
# subsystem without public headers gets no empty folder.
file(GLOB_RECURSE textkit_public_headers RELATIVE ${PROJECT_SOURCE_DIR}/textkit
     CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/textkit/*.h)
list(FILTER textkit_public_headers EXCLUDE REGEX "(^|/)internal/")
foreach(header IN LISTS textkit_public_headers)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/textkit/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/textkit/${folder}
            COMPONENT dev)
endforeach()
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
# textkit.pc links the shared library. The linker prefers libtextkit.so to libtextkit.a in one
# folder, so the static library has a file of its own, textkit-static.pc, which names the
# archive and brings -DTEXTKIT_STATIC and the archive's own dependencies with it.
configure_file(${PROJECT_SOURCE_DIR}/cmake/textkit-${textkit_kind}.pc.in
               ${PROJECT_BINARY_DIR}/textkit-${textkit_kind}.pc.in @ONLY)
# The library's file name carries the Debug postfix, so it is known per configuration only:
# textkit.pc, textkitd.pc, textkit-static.pc, textkitd-static.pc.
if(TEXTKIT_SHARED)
    set(textkit_pc_name $<TARGET_FILE_BASE_NAME:textkit>.pc)
else()
    set(textkit_pc_name $<TARGET_FILE_BASE_NAME:textkit>-static.pc)
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig-$<CONFIG>/${textkit_pc_name}
     INPUT ${PROJECT_BINARY_DIR}/textkit-${textkit_kind}.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig-$<CONFIG>/${textkit_pc_name}
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

# Installed into a directory the dynamic linker searches anyway (/usr/lib/<arch>, as in the
# Debian packages), the tool needs no run path of its own to find the library.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" textkit_system_libdir)
if(TARGET textkit_tool AND textkit_system_libdir GREATER -1)
    set_target_properties(textkit_tool PROPERTIES INSTALL_RPATH "")
endif()
