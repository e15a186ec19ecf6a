# The fuzz targets, one per parser, and the helper that builds them.
#
# Included from two places, which set TEXTKIT_FUZZ_MODE first:
#   libfuzzer  fuzz/CMakeLists.txt (TEXTKIT_BUILD_FUZZERS=ON, clang): fuzz_<name>, a libFuzzer
#              binary to run for as long as one likes on fuzz/corpus/<name>;
#   replay     tests/fuzz/CMakeLists.txt (any compiler): replay_<name>, the same target driven by
#              replay_main.cpp, and a CTest case textkit_fuzz_replay.<name> that runs it over
#              the corpus.
# The targets are named textkit_fuzz_<name> and textkit_replay_<name>, so they cannot clash
# with an embedding project's; the programs keep the short names above.
#
# A target whose object libraries are not part of this build is skipped with a note.

set(TEXTKIT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# textkit_add_fuzzer(<name> SOURCES <files...> LIBS <object libraries...>)
#   SOURCES are relative to fuzz/; the seed corpus is fuzz/corpus/<name>/ and the optional
#   dictionary fuzz/dict/<name>.dict.
function(textkit_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    foreach(lib IN LISTS ARG_LIBS)
        if(NOT TARGET ${lib})
            message(STATUS "fuzz: ${name} skipped (${lib} is not built)")
            return()
        endif()
    endforeach()
    list(TRANSFORM ARG_SOURCES PREPEND ${TEXTKIT_FUZZ_DIR}/)
    set(corpus ${TEXTKIT_FUZZ_DIR}/corpus/${name})

    if(TEXTKIT_FUZZ_MODE STREQUAL "libfuzzer")
        set(target textkit_fuzz_${name})
        add_executable(${target} ${ARG_SOURCES})
        set_target_properties(${target} PROPERTIES OUTPUT_NAME fuzz_${name})
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    elseif(TEXTKIT_FUZZ_MODE STREQUAL "replay")
        set(target textkit_replay_${name})
        add_executable(${target} ${ARG_SOURCES} ${TEXTKIT_FUZZ_DIR}/replay_main.cpp)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME replay_${name})
        add_test(NAME textkit_fuzz_replay.${name} COMMAND ${target} ${corpus})
    else()
        message(FATAL_ERROR "TEXTKIT_FUZZ_MODE must be libfuzzer or replay")
    endif()
    textkit_set_common_options(${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} textkit_core textkit_test_support
                          Threads::Threads)
endfunction()

if(TEXTKIT_FUZZ_MODE STREQUAL "libfuzzer")
    # Coverage feedback needs the library itself instrumented, not only the targets.
    get_property(textkit_subsystem_libraries GLOBAL PROPERTY TEXTKIT_SUBSYSTEM_LIBRARIES)
    foreach(lib IN LISTS textkit_subsystem_libraries)
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
endif()

textkit_add_fuzzer(text_ops SOURCES text_ops_fuzz.cpp LIBS textkit_strings)
textkit_add_fuzzer(hex SOURCES hex_fuzz.cpp LIBS textkit_strings)
textkit_add_fuzzer(lower SOURCES lower_fuzz.cpp LIBS textkit_strings textkit_unicode)
textkit_add_fuzzer(base64 SOURCES base64_fuzz.cpp LIBS textkit_codec)
textkit_add_fuzzer(base64_lines SOURCES base64_lines_fuzz.cpp LIBS textkit_codec)
textkit_add_fuzzer(base64_stream SOURCES base64_stream_fuzz.cpp LIBS textkit_codec)
textkit_add_fuzzer(block_codec SOURCES block_codec_fuzz.cpp LIBS textkit_blockcodec)
textkit_add_fuzzer(file_stream SOURCES file_stream_fuzz.cpp LIBS textkit_io)
textkit_add_fuzzer(tool_stream
    SOURCES tool_stream_fuzz.cpp ../tools/textkit/BlockStream.cpp ../tools/textkit/TextStream.cpp
    LIBS textkit_blockcodec textkit_strings textkit_unicode)
