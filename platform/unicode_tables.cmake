# Writes, from the Unicode data files under DIR (Debian's unicode-data), the
# tables grapheme_tables.cpp segments and measures text by into OUT: code
# point ranges sorted by their first code point, and the Unicode version.
# The same data the POSIX build's library follows, so that every build gives
# the same answers.

# Appends to the list OUTVAR "FROM;TO;VALUE" items, padded to six hex digits
# so that a text sort is a sort by code point, for each line of FILE whose
# property field (after the ';') matches VALUES; VALUE is the field, or
# FIXED where one is given.
function(collect file values fixed outvar)
  file(STRINGS ${file} lines REGEX "^[0-9A-F]+(\\.\\.[0-9A-F]+)? *; *(${values}) *(#|$)")
  set(items ${${outvar}})
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9A-F]+)(\\.\\.([0-9A-F]+))? *; *([A-Za-z_]+)" ignored "${line}")
    set(from ${CMAKE_MATCH_1})
    set(to "${CMAKE_MATCH_3}")
    set(value ${CMAKE_MATCH_4})
    if("${to}" STREQUAL "")
      set(to ${from})
    endif()
    if(NOT "${fixed}" STREQUAL "")
      set(value ${fixed})
    endif()
    foreach(v from to)
      string(LENGTH "${${v}}" n)
      while(n LESS 6)
        set(${v} "0${${v}}")
        math(EXPR n "${n} + 1")
      endwhile()
    endforeach()
    list(APPEND items "${from}:${to}:${value}")
  endforeach()
  set(${outvar} ${items} PARENT_SCOPE)
endfunction()

# The C initialisers of ITEMS, sorted; WITH_VALUE: the value as a third
# member (an enumerator of Break).
function(emit name items with_value outvar)
  list(SORT items)
  set(body "constexpr ${name}[] = {\n")
  foreach(item IN LISTS items)
    string(REPLACE ":" ";" parts "${item}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    list(GET parts 2 value)
    if(with_value)
      string(APPEND body "{0x${from}, 0x${to}, Break::${value}},\n")
    else()
      string(APPEND body "{0x${from}, 0x${to}},\n")
    endif()
  endforeach()
  string(APPEND body "};\n")
  set(${outvar} "${body}" PARENT_SCOPE)
endfunction()

set(breaks "")
collect(${DIR}/auxiliary/GraphemeBreakProperty.txt "[A-Za-z_]+" "" breaks)
collect(${DIR}/emoji/emoji-data.txt "Extended_Pictographic" "" breaks)
set(zero "")
# What shows nothing of its own: controls, format characters, separators of
# lines and paragraphs, surrogates, unassigned code points, enclosing and
# non-spacing marks.
collect(${DIR}/extracted/DerivedGeneralCategory.txt "Mn|Me|Cc|Cf|Zl|Zp|Cs|Cn" "-" zero)
set(wide "")
collect(${DIR}/EastAsianWidth.txt "W|F" "-" wide)
set(ambiguous "")
collect(${DIR}/EastAsianWidth.txt "A" "-" ambiguous)

file(STRINGS ${DIR}/auxiliary/GraphemeBreakProperty.txt first LIMIT_COUNT 1)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${first}")

emit("BreakRange kBreaks" "${breaks}" TRUE body)
emit("Range kZeroWidth" "${zero}" FALSE part)
string(APPEND body "${part}")
emit("Range kWide" "${wide}" FALSE part)
string(APPEND body "${part}")
emit("Range kAmbiguousWidth" "${ambiguous}" FALSE part)
string(APPEND body "${part}constexpr char kUnicodeVersion[] = \"${version}\";\n")
file(WRITE ${OUT}.tmp "// Generated from the Unicode data files by unicode_tables.cmake.\n${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
