# Compares the symbols a built libtextkit exports with the Debian symbols file, so that a build
# fails when an exported symbol disappears (an ABI break under an unchanged SONAME):
#
#   cmake -DLIBRARY=<libtextkit.so.N.x.y> -DSONAME=<libtextkit.so.N> -DSYMBOLS=<symbols file>
#         -DPACKAGE=<libtextkitN> -DVERSION=<x.y.z> -DSTAMP=<file> [-DOBJDUMP=<objdump>]
#         -P TextkitCheckSymbols.cmake
#
# dpkg-gensymbols does the comparison, as it does when a distribution builds the package. A
# symbol that is exported but not listed is reported, not fatal: add it to
# cmake/debian/libtextkit.symbols.in with the version of the release that introduces it.
foreach(var LIBRARY SONAME SYMBOLS PACKAGE VERSION STAMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "TextkitCheckSymbols.cmake: ${var} is not set")
    endif()
endforeach()
find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
get_filename_component(work "${STAMP}" DIRECTORY)
get_filename_component(LIBRARY "${LIBRARY}" ABSOLUTE)

# The file names libtextkit.so.N; a Debug build's library is libtextkitd.so.N.
file(READ "${SYMBOLS}" expected)
string(REGEX REPLACE "^[^ ]+" "${SONAME}" expected "${expected}")
file(WRITE "${work}/expected.symbols" "${expected}")

if(OBJDUMP)
    set(ENV{OBJDUMP} "${OBJDUMP}")
endif()
# The version the library is checked as. dpkg-gensymbols forgives a missing symbol whose
# version is not older than that (one added and dropped again before a release), so a symbol
# of a released version must still be there while those of the coming release, listed with
# its number above VERSION, may still change. Without such symbols the library is checked as
# a version just after VERSION.
set(check_version "${VERSION}+check")
string(REGEX MATCHALL "\" [0-9][0-9.]*\n" listed "${expected}")
foreach(v IN LISTS listed)
    string(REGEX REPLACE "[\" \n]" "" v "${v}")
    if(v VERSION_GREATER VERSION AND v VERSION_GREATER check_version)
        set(check_version "${v}")
    endif()
endforeach()
execute_process(
    COMMAND ${DPKG_GENSYMBOLS} -c1 -p${PACKAGE} -v${check_version} -e${LIBRARY}
            -I${work}/expected.symbols -O${work}/actual.symbols
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE diff ERROR_VARIABLE errors RESULT_VARIABLE rc)
# Lines the file lacks start with "+" in dpkg-gensymbols' diff.
string(REGEX MATCHALL "\n\\+[ ]+[^\n]*" added "${diff}")
if(added)
    string(REPLACE ";" "" added "${added}")
    message(WARNING "${LIBRARY} exports symbols that ${SYMBOLS} does not list; add them to "
                    "cmake/debian/libtextkit.symbols.in with the version of the release that "
                    "introduces them (c++filt gives the (c++) names):${added}")
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} no longer exports symbols that ${SYMBOLS} lists: the ABI "
                        "of ${SONAME} would break.\n${diff}${errors}")
endif()
file(TOUCH "${STAMP}")
