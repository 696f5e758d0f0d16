# What the texts say of the programs, made from programs.txt and the programs' own lines
# (vgademo_program), for the pages that list them: the manual page, the user's guide, the
# desktop entry and the metainfo, and the README's table (readme_programs.md, compared by
# a test). Included once every program is declared.
get_property(VGADEMO_PROGRAMS GLOBAL PROPERTY VGADEMO_PROGRAMS)
list(LENGTH VGADEMO_PROGRAMS count)
set(words one two three four five six seven eight nine ten eleven twelve)
if(count LESS_EQUAL 12)
  math(EXPR at "${count} - 1")
  list(GET words ${at} VGADEMO_PROGRAM_COUNT)
else()
  set(VGADEMO_PROGRAM_COUNT "${count}")
endif()
string(SUBSTRING "${VGADEMO_PROGRAM_COUNT}" 0 1 first)
string(TOUPPER "${first}" first)
string(SUBSTRING "${VGADEMO_PROGRAM_COUNT}" 1 -1 rest)
set(VGADEMO_PROGRAM_COUNT_CAPS "${first}${rest}")

set(VGADEMO_PROGRAM_ITEMS_MD "")
set(VGADEMO_PROGRAM_PICTURES_MD "")
set(VGADEMO_PROGRAM_ITEMS_ROFF "")
set(readme "| program | what it shows |\n|---|---|\n")
foreach(p IN LISTS VGADEMO_PROGRAMS)
  get_property(summary GLOBAL PROPERTY VGADEMO_SUMMARY_${p})
  string(APPEND VGADEMO_PROGRAM_ITEMS_MD "- `${p}`: ${summary}.\n")
  string(APPEND VGADEMO_PROGRAM_PICTURES_MD
    "<img src=\"${p}.png\" alt=\"${p}\" width=\"320\" height=\"240\">\n")
  string(APPEND VGADEMO_PROGRAM_ITEMS_ROFF ".TP\n.B ${p}\n${summary}\n")
  string(APPEND readme "| `${p}` | ${summary} |\n")
endforeach()
string(REGEX REPLACE "\n$" "" VGADEMO_PROGRAM_ITEMS_MD "${VGADEMO_PROGRAM_ITEMS_MD}")
string(REGEX REPLACE "\n$" "" VGADEMO_PROGRAM_PICTURES_MD "${VGADEMO_PROGRAM_PICTURES_MD}")
string(REGEX REPLACE "\n$" "" VGADEMO_PROGRAM_ITEMS_ROFF "${VGADEMO_PROGRAM_ITEMS_ROFF}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/readme_programs.md CONTENT "${readme}" @ONLY)
