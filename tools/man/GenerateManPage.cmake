# Writes the textkit(1) manual page. The tool's own help texts give the description and one
# section per command, so the two cannot drift; the files beside this script give the rest:
#   exit-status.txt   EXIT STATUS
#   examples.txt      EXAMPLES
#   differences.txt   DIFFERENCES FROM BASE64 AND BASENC
#
#   cmake -DTOOL=<textkit binary> -DOUTPUT=<textkit.1> -DVERSION=<x.y.z> [-DEMULATOR=<runner>]
#         -P GenerateManPage.cmake
#
# EMULATOR runs a cross-built tool (CMAKE_CROSSCOMPILING_EMULATOR, a list).
#
# Those files are plain text in paragraphs separated by an empty line:
#   a paragraph whose first line starts with "* " is an item: that line (without the "* ") is
#     its heading and the lines after it its text;
#   a paragraph whose first line starts with "$ " is shown as typed: commands and what they
#     print, line for line;
#   any other paragraph is running text.
# To add a difference, an exit status or an example, add a paragraph to its file.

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

# Text as roff: backslashes escaped and a line that would start with a control character made
# plain text. In text shown as typed every "-" is a minus sign (\-), so that options can be
# copied; in running text only those that start a word, as options do, and hyphens inside
# words ("drop-in") stay hyphens.
function(escape_roff out text verbatim)
    string(REPLACE "\\" "\\e" text "${text}")
    if(verbatim)
        string(REPLACE "-" "\\-" text "${text}")
    else()
        string(REGEX REPLACE "(^|[ \n\"'(])--" "\\1\\\\-\\\\-" text "${text}")
        string(REGEX REPLACE "(^|[ \n\"'(])-" "\\1\\\\-" text "${text}")
    endif()
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text, kept line for line.
function(help_as_roff out text)
    escape_roff(text "${text}" ON)
    set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

# One of the files beside this script, as roff (see the top of this file).
function(file_as_roff out name)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/${name} text)
    # List separators and brackets would confuse CMake's lists: they travel as placeholders.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REGEX REPLACE "\n\n+" ";" paragraphs "${text}")
    set(roff "")
    foreach(paragraph IN LISTS paragraphs)
        string(REGEX REPLACE "\n+$" "" paragraph "${paragraph}")
        if(paragraph STREQUAL "")
            continue()
        endif()
        if(paragraph MATCHES "^\\* ([^\n]*)\n?(.*)$")
            set(heading "${CMAKE_MATCH_1}")
            set(body "${CMAKE_MATCH_2}")
            escape_roff(heading "${heading}" OFF)
            escape_roff(body "${body}" OFF)
            string(APPEND roff ".TP\n\\fB${heading}\\fR\n${body}\n")
        elseif(paragraph MATCHES "^\\$ ")
            escape_roff(paragraph "${paragraph}" ON)
            string(APPEND roff ".PP\n.RS 4\n.nf\n${paragraph}\n.fi\n.RE\n")
        else()
            escape_roff(paragraph "${paragraph}" OFF)
            string(APPEND roff ".PP\n${paragraph}\n")
        endif()
    endforeach()
    string(REPLACE "<semicolon>" ";" roff "${roff}")
    string(REPLACE "<open>" "[" roff "${roff}")
    string(REPLACE "<close>" "]" roff "${roff}")
    set(${out} "${roff}" PARENT_SCOPE)
endfunction()

help_text(usage --help)
# The command names: the lines "  NAME  summary" after "Commands:".
string(REGEX MATCH "Commands:\n(  [a-z0-9]+ [^\n]*\n)+" listing "${usage}")
string(REGEX MATCHALL "\n  [a-z0-9]+" names "${listing}")

help_as_roff(description "${usage}")
set(page ".\\\" Generated from the help texts of textkit ${VERSION} and tools/man/*.txt; do not edit.\n")
string(APPEND page ".TH TEXTKIT 1 \"\" \"textkit ${VERSION}\" \"User Commands\"\n")
# Left-aligned and without hyphenation, so that command and option names stay whole.
string(APPEND page ".ad l\n.nh\n")
string(APPEND page ".SH NAME\n")
string(APPEND page "textkit \\- RFC 4648 codecs, hexadecimal text, lower-casing and list ")
string(APPEND page "splitting on files and pipes\n")
string(APPEND page ".SH DESCRIPTION\n${description}")
string(APPEND page ".SH COMMANDS\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    help_text(text help ${name})
    help_as_roff(text "${text}")
    string(APPEND page ".SS ${name}\n${text}")
endforeach()
file_as_roff(exit_status exit-status.txt)
file_as_roff(examples examples.txt)
file_as_roff(differences differences.txt)
string(APPEND page ".SH \"EXIT STATUS\"\n${exit_status}")
string(APPEND page ".SH EXAMPLES\n${examples}")
string(APPEND page ".SH \"DIFFERENCES FROM BASE64 AND BASENC\"\n${differences}")
string(APPEND page ".SH \"SEE ALSO\"\n")
string(APPEND page ".BR base64 (1),\n.BR basenc (1)\n")
file(WRITE ${OUTPUT} "${page}")
