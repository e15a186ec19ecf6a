# The main job, run by the `demo` target:
#   cmake -DTOOL=<textkit> -DREADER=<config_reader> -DSAMPLE=<sample.conf> -DWORK=<dir>
#         -P demo.cmake
# A cross build adds -DEMULATOR=<program that runs them> (CMAKE_CROSSCOMPILING_EMULATOR).
# Every step must succeed; the first failure stops the demo with an error.

function(say)
    string(JOIN " " text ${ARGN})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endfunction()

function(run shown)
    say("")
    say("$ ${shown}")
    execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY ${sample_dir}
                    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Commands run beside the sample, so that they and their output name it as "sample.conf".
get_filename_component(sample_dir ${SAMPLE} DIRECTORY)
get_filename_component(sample ${SAMPLE} NAME)
file(MAKE_DIRECTORY ${WORK})
set(b64 ${WORK}/sample.conf.b64)
set(back ${WORK}/sample.conf.decoded)
file(REMOVE ${b64} ${back})

if(TOOL)
    run("textkit --version" ${TOOL} --version)
    run("textkit --kernel" ${TOOL} --kernel)

    say("")
    say("$ textkit base64 sample.conf > sample.conf.b64")
    execute_process(COMMAND ${EMULATOR} ${TOOL} base64 ${sample} OUTPUT_FILE ${b64}
                    WORKING_DIRECTORY ${sample_dir}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${b64})

    say("")
    say("$ textkit base64 -d sample.conf.b64 > sample.conf.decoded")
    execute_process(COMMAND ${EMULATOR} ${TOOL} base64 -d ${b64} OUTPUT_FILE ${back}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SAMPLE} ${back}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "round trip: sample.conf.decoded differs from sample.conf")
    endif()
    say("round trip: sample.conf.decoded is identical to sample.conf")

    run("textkit kv -k : sample.conf" ${TOOL} kv -k : ${sample})
endif()

run("config_reader sample.conf" ${READER} ${sample})
