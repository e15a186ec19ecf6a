# The Debian symbols file of the shared library, and the build step that holds the library to it.
#
# cmake/debian/libtextkit.symbols.in lists every symbol libtextkit.so.1 exports, with the
# version that first exported it; a symbol added since the last release carries the number of
# the coming one (1.1.0 for what CHANGELOG.md lists under Unreleased), and until that release
# it may still change or go. The names are demangled ((c++) entries), so one line stands
# for every constructor or destructor variant. Standard-library instantiations the compiler
# emits with default visibility are one optional pattern: they come and go with the compiler's
# inlining, and a program that needs one has its own copy. The string that the inline
# BaseException::getType returns, and its guard, are optional too: GCC and Clang name them
# differently, a program holds a copy as well, and tests/install/check.sh checks that the
# library exports one (so that there is one per process). u_tolower is listed under ICU's
# versioned name (u_tolower_72 for ICU 72): building against another ICU major version
# renames it, which is an ABI break (README, "Versioning") and fails this check. The last,
# optional pattern covers what AddressSanitizer adds to an instrumented build.
#
# After each link of the shared library, `textkit_abi_symbols` runs dpkg-gensymbols over it: a
# symbol the file lists and the library no longer exports fails the build.
set(TEXTKIT_SYMBOLS_FILE ${PROJECT_BINARY_DIR}/debian/symbols)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libtextkit.symbols.in ${TEXTKIT_SYMBOLS_FILE}
               @ONLY)

find_program(TEXTKIT_DPKG_GENSYMBOLS dpkg-gensymbols)
# The file names the standard library's types as libstdc++ spells them (std::__cxx11::...), as
# the packages are built; a build against libc++ (std::__1::...) exports other names and is
# not held to it.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(_LIBCPP_VERSION "version" TEXTKIT_WITH_LIBCXX)
if(TEXTKIT_WITH_LIBCXX)
    message(STATUS "libc++: the exported symbols are not checked against the Debian symbols "
                   "file, which names libstdc++'s types")
    return()
endif()
if(NOT TEXTKIT_SHARED OR NOT TEXTKIT_DPKG_GENSYMBOLS)
    if(TEXTKIT_SHARED)
        message(STATUS "dpkg-gensymbols not found (Debian: dpkg-dev): the exported symbols "
                       "are not checked against cmake/debian/libtextkit.symbols.in")
    endif()
    return()
endif()
set(textkit_abi_dir ${PROJECT_BINARY_DIR}/abi-check)
file(MAKE_DIRECTORY ${textkit_abi_dir})
add_custom_command(
    OUTPUT ${textkit_abi_dir}/checked.stamp
    COMMAND ${CMAKE_COMMAND}
            -DLIBRARY=$<TARGET_FILE:textkit>
            -DSONAME=$<TARGET_SONAME_FILE_NAME:textkit>
            -DSYMBOLS=${TEXTKIT_SYMBOLS_FILE}
            -DPACKAGE=libtextkit${TEXTKIT_SOVERSION}
            -DVERSION=${PROJECT_VERSION}
            -DOBJDUMP=${CMAKE_OBJDUMP}
            -DSTAMP=${textkit_abi_dir}/checked.stamp
            -P ${PROJECT_SOURCE_DIR}/cmake/TextkitCheckSymbols.cmake
    DEPENDS textkit ${TEXTKIT_SYMBOLS_FILE} ${PROJECT_SOURCE_DIR}/cmake/TextkitCheckSymbols.cmake
    COMMENT "Checking libtextkit's exported symbols against its Debian symbols file"
    VERBATIM)
add_custom_target(textkit_abi_symbols ALL DEPENDS ${textkit_abi_dir}/checked.stamp)
