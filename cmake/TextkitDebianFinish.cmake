# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS). It finishes every .deb the way
# a distribution's package build does, for what CPack 3.25 cannot say itself:
#   - Multi-Arch: same for the packages listed in CPACK_TEXTKIT_MULTIARCH_SAME: the library
#     and its development files install side by side for several architectures, every
#     shared file being identical across them;
#   - the library package runs ldconfig through its trigger (DEBIAN/triggers) only, without
#     the postinst and postrm CPack writes for that, and gets its symbols file from
#     dpkg-gensymbols, which lists what the library exports, each symbol with the version the
#     template (cmake/debian/libtextkit.symbols.in) gives it, and fails if the library lacks
#     one the template lists;
#   - ELF files and archives lose the .comment and .note sections (the compiler's
#     identification), and archives their debugging information, as dh_strip does;
#   - md5sums and Installed-Size are written again for the stripped files.
if(NOT CPACK_PACKAGE_FILES)
    return()
endif()
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
if(CPACK_TEXTKIT_STRIP)
    set(strip "${CPACK_TEXTKIT_STRIP}")
else()
    find_program(strip strip REQUIRED)
endif()

function(finish_deb deb)
    get_filename_component(dir "${deb}" DIRECTORY)
    set(root "${dir}/finish-root")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND ${DPKG_DEB} -R "${deb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
    file(READ "${root}/DEBIAN/control" control)
    string(REGEX MATCH "(^|\n)Package: ([^\n]+)" _ "${control}")
    set(package "${CMAKE_MATCH_2}")

    if(package IN_LIST CPACK_TEXTKIT_MULTIARCH_SAME AND NOT control MATCHES "\nMulti-Arch:")
        string(REGEX REPLACE "(^|\n)(Architecture: [^\n]+)" "\\1\\2\nMulti-Arch: same" control
               "${control}")
    endif()
    if(package STREQUAL CPACK_TEXTKIT_LIBRARY_PACKAGE AND EXISTS "${root}/DEBIAN/triggers")
        foreach(script postinst postrm)
            if(EXISTS "${root}/DEBIAN/${script}")
                file(READ "${root}/DEBIAN/${script}" text)
                # Only CPack's own ldconfig script goes; anything more would be kept.
                string(REGEX REPLACE "#[^\n]*\n|set -e\n|if [^\n]*\n|then\n|fi\n|ldconfig\n|\n" ""
                       rest "${text}")
                string(STRIP "${rest}" rest)
                if(rest STREQUAL "")
                    file(REMOVE "${root}/DEBIAN/${script}")
                endif()
            endif()
        endforeach()
    endif()

    if(package STREQUAL CPACK_TEXTKIT_LIBRARY_PACKAGE)
        string(REGEX MATCH "(^|\n)Version: ([^\n]+)" _ "${control}")
        # Quiet: symbols of the coming release show in the diff with this package's version,
        # which is as it should be; the build's own check (TextkitAbiCheck.cmake) shows the
        # differences that matter.
        execute_process(COMMAND ${DPKG_GENSYMBOLS} -q -c1 -p${package} -v${CMAKE_MATCH_2}
                                -a${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} -P${root}
                                -I${CPACK_TEXTKIT_SYMBOLS_TEMPLATE}
                        WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "dpkg-gensymbols failed for ${package}")
        endif()
    endif()

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
    list(FILTER files EXCLUDE REGEX "^DEBIAN/")
    list(SORT files)
    set(md5sums "")
    set(size_kib 0)
    foreach(file IN LISTS files)
        set(path "${root}/${file}")
        if(IS_SYMLINK "${path}")
            math(EXPR size_kib "${size_kib} + 1")
            continue()
        endif()
        file(READ "${path}" magic LIMIT 8 HEX)
        if(magic MATCHES "^7f454c46")
            execute_process(COMMAND ${strip} --remove-section=.comment --remove-section=.note
                                    "${path}" COMMAND_ERROR_IS_FATAL ANY)
        elseif(magic STREQUAL "213c617263683e0a")  # "!<arch>\n"
            execute_process(COMMAND ${strip} --strip-debug --remove-section=.comment
                                    --remove-section=.note --enable-deterministic-archives
                                    "${path}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
        file(MD5 "${path}" sum)
        string(APPEND md5sums "${sum}  ${file}\n")
        file(SIZE "${path}" size)
        math(EXPR size_kib "${size_kib} + (${size} + 1023) / 1024")
    endforeach()
    file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+" "\nInstalled-Size: ${size_kib}" control
           "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")

    file(REMOVE "${deb}")
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -b "${root}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endfunction()

foreach(file IN LISTS CPACK_PACKAGE_FILES)
    if(file MATCHES "\\.deb$")
        finish_deb("${file}")
    endif()
endforeach()
