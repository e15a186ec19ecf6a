# Helpers shared by every subsystem's CMakeLists.txt.

# The instruction-set family the library is built for, which decides the kernel files it takes:
# x86_64 (the SSE4.1, AVX2 and AVX-512 rows, each file with its own flags), aarch64 (the NEON
# row, which needs no flag: NEON is part of the AArch64 baseline), or generic (the scalar rows
# only, on any other 64-bit target). The kernel tables make the same choice with the compiler's
# __x86_64__ and __aarch64__, so the two always agree for a 64-bit target.
if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
    set(TEXTKIT_ARCH x86_64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(TEXTKIT_ARCH aarch64)
else()
    set(TEXTKIT_ARCH generic)
endif()

set(TEXTKIT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

# The library and everything built against its internals use one standard; the public headers
# stay valid C++17 (checked by the install-and-consume test).
function(textkit_set_common_options target)
    target_compile_features(${target} PUBLIC cxx_std_17)
    set_target_properties(${target} PROPERTIES
        CXX_STANDARD 23
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE ${TEXTKIT_WARNINGS})
    if(TEXTKIT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    textkit_add_sanitizers(${target})
endfunction()

# Sanitizers go on textkit's own targets only, never on the directory: an embedding project's
# targets are compiled as it chose. A static library passes the link flag on to what links it
# in this build tree, which needs the sanitizer's run time.
function(textkit_add_sanitizers target)
    if(NOT TEXTKIT_SANITIZE)
        return()
    endif()
    target_compile_options(${target} PRIVATE
        -fsanitize=${TEXTKIT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
        target_link_options(${target} INTERFACE $<BUILD_INTERFACE:-fsanitize=${TEXTKIT_SANITIZE}>)
    else()
        target_link_options(${target} PRIVATE -fsanitize=${TEXTKIT_SANITIZE})
    endif()
endfunction()

# textkit_require_package(<switch> <package> <version or ""> <Debian package>)
#
# Finds a package that only an optional part of the build needs, when that part is switched
# on, and says how to do without it when it is missing.
macro(textkit_require_package switch package version debian_package)
    if(${switch})
        find_package(${package} ${version} QUIET)
        if(NOT ${package}_FOUND)
            message(FATAL_ERROR
                "${switch} is ON but ${package} was not found. Install it (Debian: "
                "${debian_package}), or configure with -D${switch}=OFF: the library itself "
                "does not need it.")
        endif()
    endif()
endmacro()

# textkit_add_library(<name> SOURCES <files...> [X86_64_SOURCES <file> <flags> ...]
#                     [AARCH64_SOURCES <files...>] [DEPENDS <libraries...>])
#
# One static library of position-independent code per subsystem, linking the subsystems it
# uses (DEPENDS, passed on to whatever links it); libtextkit takes every object of each. Tests,
# benchmarks and fuzz targets link the ones they need directly, so they can reach internals
# that the shared library hides.
# X86_64_SOURCES take pairs of a kernel file and the instruction-set flags that file alone is
# compiled with (for example "Base64Avx2.cpp" "-mavx2"): no wide instruction can then run before
# the run-time CPU check picks that kernel. They are built on x86-64 only, AARCH64_SOURCES (the
# NEON kernels, built without extra flags) on AArch64 only (TEXTKIT_ARCH above).
function(textkit_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;X86_64_SOURCES;AARCH64_SOURCES;DEPENDS" ${ARGN})
    set(isa_files)
    list(LENGTH ARG_X86_64_SOURCES isa_len)
    if(TEXTKIT_ARCH STREQUAL "x86_64" AND isa_len GREATER 0)
        math(EXPR last "${isa_len} - 1")
        foreach(i RANGE 0 ${last} 2)
            math(EXPR j "${i} + 1")
            list(GET ARG_X86_64_SOURCES ${i} file)
            list(GET ARG_X86_64_SOURCES ${j} flags)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${flags}")
            list(APPEND isa_files ${file})
        endforeach()
    elseif(TEXTKIT_ARCH STREQUAL "aarch64")
        list(APPEND isa_files ${ARG_AARCH64_SOURCES})
    endif()
    add_library(${name} STATIC ${ARG_SOURCES} ${isa_files})
    textkit_set_common_options(${name})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(NOT TEXTKIT_SHARED)
        # Everything built from these objects is static: see textkit/core/Export.h.
        target_compile_definitions(${name} PUBLIC TEXTKIT_STATIC)
    endif()
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
        $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY TEXTKIT_SUBSYSTEM_LIBRARIES ${name})
endfunction()

# textkit_program_path(<variable> <target>)
#
# The path a test spawns to run <target>'s program. In a cross build whose programs run under
# CMAKE_CROSSCOMPILING_EMULATOR (qemu-user), a program that a test starts itself would not run:
# it gets a shell script beside it that runs it under the emulator (tests/CMakeLists.txt also
# defines TEXTKIT_TEST_EMULATED for the tests then, whose memory checks count the emulator's).
function(textkit_program_path out target)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}-emulated")
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
        file(GENERATE OUTPUT "${script}"
             CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
             FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)
        set(${out} "${script}" PARENT_SCOPE)
    else()
        set(${out} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    endif()
endfunction()
