# Writes the workbench manual's lists for people as a C++ raw
# string (UTF-8) for Help > How to measure: "Measuring a picture, step by
# step", "Keys and the mouse on the pictures" and "The tool window's and
# the paste window's captions, in English", each heading followed by its
# items, one item a line, code marks taken out.
#   cmake -DMANUAL=docs/workbench.md -DOUT=how_to_measure.inc -P how_to_measure.cmake
file(READ "${MANUAL}" readme)
string(REPLACE "\r" "" readme "${readme}")
set(help "")
foreach(heading "Measuring a picture, step by step:"
                "Keys and the mouse on the pictures:"
                "The tool window's and the paste window's captions, in English:")
  string(FIND "${readme}" "${heading}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${MANUAL} has no \"${heading}\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 text)
  # The list runs from its first item (numbered, or a dash) to the next
  # blank line.
  string(REGEX MATCH "\n\n([0-9]+\\.|-) [^\n]*(\n[^\n]+)*" items "${text}")
  if(NOT items)
    message(FATAL_ERROR "no list after \"${heading}\" in ${MANUAL}")
  endif()
  string(STRIP "${items}" items)
  # Continuation lines join their item.
  string(REGEX REPLACE "\n[ \t]+" " " items "${items}")
  string(REPLACE "`" "" items "${items}")
  string(APPEND help "${heading}\n\n${items}\n\n")
endforeach()
string(STRIP "${help}" help)
file(WRITE "${OUT}.tmp" "R\"zarvek(${help}\n)zarvek\"\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
