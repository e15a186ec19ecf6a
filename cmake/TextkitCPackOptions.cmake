# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    # Each package's description starts with its own synopsis; the project-wide summary would
    # otherwise be put in front of it.
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
    # dpkg-shlibdeps resolves the binaries' libraries for the architecture the packages are
    # for, which a cross build does not share with the machine running cpack; it reads that
    # architecture, and the objdump that reads its binaries, from the environment.
    if(CPACK_TEXTKIT_DEB_HOST_MULTIARCH)
        set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
        set(ENV{DEB_HOST_GNU_TYPE} "${CPACK_TEXTKIT_DEB_HOST_GNU_TYPE}")
        set(ENV{DEB_HOST_MULTIARCH} "${CPACK_TEXTKIT_DEB_HOST_MULTIARCH}")
    endif()
    if(CPACK_TEXTKIT_OBJDUMP)
        set(ENV{OBJDUMP} "${CPACK_TEXTKIT_OBJDUMP}")
    endif()
endif()
