# Writes the textkit(1) manual page from the tool's own help texts, so the two cannot drift:
# the tool's usage becomes the description and each "textkit help COMMAND" a section.
#
#   cmake -DTOOL=<textkit binary> -DOUTPUT=<textkit.1> -DVERSION=<x.y.z> -P GenerateManPage.cmake
#
# A cross build also passes -DEMULATOR=<program that runs the binary> (CMAKE_CROSSCOMPILING_EMULATOR).

foreach(var TOOL OUTPUT VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "GenerateManPage.cmake: ${var} is not set")
    endif()
endforeach()

function(help_text out)
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${TOOL} ${ARGN} failed: ${rc}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff, kept line for line: backslashes and minus signs escaped, and a line that
# would start with a control character made plain text.
function(as_roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

help_text(usage --help)
# The command names: the lines "  NAME  summary" after "Commands:".
string(REGEX MATCH "Commands:\n(  [a-z0-9]+ [^\n]*\n)+" listing "${usage}")
string(REGEX MATCHALL "\n  [a-z0-9]+" names "${listing}")

as_roff(description "${usage}")
set(page ".\\\" Generated from the help texts of textkit ${VERSION}; do not edit.\n")
string(APPEND page ".TH TEXTKIT 1 \"\" \"textkit ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n")
string(APPEND page "textkit \\- RFC 4648 codecs, hexadecimal text, lower-casing and list ")
string(APPEND page "splitting on files and pipes\n")
string(APPEND page ".SH DESCRIPTION\n${description}")
string(APPEND page ".SH COMMANDS\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    help_text(text help ${name})
    as_roff(text "${text}")
    string(APPEND page ".SS ${name}\n${text}")
endforeach()
string(APPEND page ".SH SEE ALSO\n")
string(APPEND page ".BR base64 (1),\n.BR basenc (1)\n")
file(WRITE ${OUTPUT} "${page}")
