# Writes the README's "Measuring a picture, step by step" list as a C++
# raw string (UTF-8) for the workbench's Help > How to measure: each
# numbered step on one line, code marks taken out.
#   cmake -DREADME=README.md -DOUT=how_to_measure.inc -P how_to_measure.cmake
file(READ "${README}" text)
string(FIND "${text}" "Measuring a picture, step by step:" at)
if(at LESS 0)
  message(FATAL_ERROR "${README} has no \"Measuring a picture, step by step:\"")
endif()
string(SUBSTRING "${text}" ${at} -1 text)
string(REPLACE "\r" "" text "${text}")
# The list runs from the first numbered line to the next blank line.
string(REGEX MATCH "\n\n[0-9]+\\. [^\n]*(\n[^\n]+)*" steps "${text}")
if(NOT steps)
  message(FATAL_ERROR "no numbered steps after the heading in ${README}")
endif()
string(STRIP "${steps}" steps)
# Continuation lines join their step.
string(REGEX REPLACE "\n[ \t]+" " " steps "${steps}")
string(REPLACE "`" "" steps "${steps}")
file(WRITE "${OUT}.tmp" "R\"zarvek(${steps}\n)zarvek\"\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
