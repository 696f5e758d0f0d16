# The settings' one table (platform/core/settings.json) and what the build makes from it.
# Read at configure time; editing the table configures again.
set(VGADEMO_SETTINGS_JSON ${PROJECT_SOURCE_DIR}/platform/core/settings.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VGADEMO_SETTINGS_JSON})
file(READ ${VGADEMO_SETTINGS_JSON} VGADEMO_SETTINGS_TEXT)
# What the build makes for the compilers (core's setting_table.inc), seen by every target.
include_directories(${PROJECT_BINARY_DIR}/include)

# out = member `key` of the table's `section` row `i`, as text (a list as a CMake list).
function(_vgademo_setting out section i key)
  string(JSON type TYPE "${VGADEMO_SETTINGS_TEXT}" ${section} ${i} ${key})
  if(type STREQUAL "ARRAY")
    string(JSON n LENGTH "${VGADEMO_SETTINGS_TEXT}" ${section} ${i} ${key})
    set(items "")
    if(n GREATER 0)
      math(EXPR last "${n} - 1")
      foreach(j RANGE ${last})
        string(JSON item GET "${VGADEMO_SETTINGS_TEXT}" ${section} ${i} ${key} ${j})
        list(APPEND items "${item}")
      endforeach()
    endif()
    set(${out} "${items}" PARENT_SCOPE)
  elseif(type STREQUAL "NULL")
    set(${out} "" PARENT_SCOPE)
  else()
    string(JSON v GET "${VGADEMO_SETTINGS_TEXT}" ${section} ${i} ${key})
    set(${out} "${v}" PARENT_SCOPE)
  endif()
endfunction()

function(_vgademo_rows out section)
  string(JSON n LENGTH "${VGADEMO_SETTINGS_TEXT}" ${section})
  math(EXPR last "${n} - 1")
  set(rows "")
  foreach(i RANGE ${last})
    list(APPEND rows ${i})
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

function(_vgademo_cxx out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(_vgademo_cxx_words out words)
  set(r "")
  foreach(w IN LISTS words)
    _vgademo_cxx(q "${w}")
    list(APPEND r "${q}")
  endforeach()
  list(JOIN r ", " r)
  set(${out} "${r}" PARENT_SCOPE)
endfunction()

# The C++ table, for the settings parser and the vgademo command: `file`.
function(vgademo_setting_table_cxx file)
  _vgademo_rows(rows settings)
  set(ids "")
  set(arrays "")
  set(table "")
  foreach(i IN LISTS rows)
    foreach(key variable option value kind help query)
      _vgademo_setting(${key} settings ${i} ${key})
      _vgademo_cxx(${key}_q "${${key}}")
    endforeach()
    _vgademo_setting(values settings ${i} values)
    string(REGEX REPLACE "^VGADEMO_" "" id "${variable}")
    string(TOLOWER "${id}" id)
    string(APPEND ids "  ${id},\n")
    if(values)
      _vgademo_cxx_words(words "${values}")
      string(APPEND arrays "inline constexpr std::string_view kValuesOf_${id}[] = {${words}};\n")
      set(values_q "kValuesOf_${id}")
    else()
      set(values_q "{}")
    endif()
    string(APPEND table "    {${variable_q}, ${option_q}, ${value_q}, ${values_q}, ${kind_q}, "
      "${help_q}, ${query_q}},\n")
  endforeach()
  _vgademo_rows(rows options)
  set(options "")
  foreach(i IN LISTS rows)
    foreach(key option value help)
      _vgademo_setting(${key} options ${i} ${key})
      _vgademo_cxx(${key}_q "${${key}}")
    endforeach()
    _vgademo_setting(values options ${i} values)
    _vgademo_setting(programs options ${i} programs)
    string(REGEX REPLACE "^--" "" id "${option}")
    string(MAKE_C_IDENTIFIER "${id}" id)
    _vgademo_cxx_words(words "${values}")
    _vgademo_cxx_words(progs "${programs}")
    set(values_q "{}")
    if(values)
      string(APPEND arrays "inline constexpr std::string_view kValuesOfOption_${id}[] = {${words}};\n")
      set(values_q "kValuesOfOption_${id}")
    endif()
    # No programs named: every program takes it (and demo).
    set(progs_q "{}")
    if(programs)
      string(APPEND arrays "inline constexpr std::string_view kProgramsOfOption_${id}[] = {${progs}};\n")
      set(progs_q "kProgramsOfOption_${id}")
    endif()
    string(APPEND options "    {${option_q}, ${value_q}, ${values_q}, ${progs_q}, ${help_q}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT
"// Made by the build from platform/core/settings.json: edit that, not this.
enum class SettingId : std::size_t {
${ids}};
namespace table {
${arrays}inline constexpr SettingInfo kSettings[] = {
${table}};
inline constexpr CommandOption kOptions[] = {
${options}};
}  // namespace table
" @ONLY)
endfunction()

function(_vgademo_roff out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^\\." "\\\\&." text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The manual page: `source` with the lines between its markers made from the table.
function(vgademo_setting_table_man source file)
  _vgademo_rows(rows settings)
  set(roff "")
  foreach(i IN LISTS rows)
    foreach(key variable option value help)
      _vgademo_setting(${key} settings ${i} ${key})
    endforeach()
    _vgademo_roff(o "${option}")
    _vgademo_roff(h "${help}")
    if(value MATCHES "\\|")
      string(APPEND roff ".TP\n.BR ${o} \" ${value}\"\n${variable}: ${h}.\n")
    else()
      string(APPEND roff ".TP\n.BI ${o} \" ${value}\"\n${variable}: ${h}.\n")
    endif()
  endforeach()
  _vgademo_rows(rows options)
  foreach(i IN LISTS rows)
    foreach(key option value help programs)
      _vgademo_setting(${key} options ${i} ${key})
    endforeach()
    _vgademo_roff(o "${option}")
    _vgademo_roff(h "${help}")
    list(LENGTH programs n)
    set(only "")
    if(n EQUAL 1)
      set(only ".RB ( ${programs}\nonly)\n")
    endif()
    if(value STREQUAL "")
      string(APPEND roff ".TP\n.B ${o}\n${only}${h}.\n")
    else()
      string(APPEND roff ".TP\n.BI ${o} \" ${value}\"\n${only}${h}.\n")
    endif()
  endforeach()
  file(READ ${source} page)
  set(begin ".\\\" The options of the settings' table go here (the build writes them).\n")
  string(FIND "${page}" "${begin}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${source} has no line for the settings' options: ${begin}")
  endif()
  string(REPLACE "${begin}" "${roff}" page "${page}")
  file(CONFIGURE OUTPUT ${file} CONTENT "${page}" @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# The reference's table of settings (docs/reference.md) as it must read: `file` (a test compares).
function(vgademo_setting_table_readme file)
  _vgademo_rows(rows settings)
  set(md "| variable | values | default |\n|---|---|---|\n")
  foreach(i IN LISTS rows)
    foreach(key variable accepts default)
      _vgademo_setting(${key} settings ${i} ${key})
    endforeach()
    string(APPEND md "| `${variable}` | ${accepts} | ${default} |\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${md}" @ONLY)
endfunction()

# The page's query names: `file`, a script that defines vgademoSettings.
function(vgademo_setting_table_js file)
  _vgademo_rows(rows settings)
  set(map "")
  foreach(i IN LISTS rows)
    _vgademo_setting(variable settings ${i} variable)
    _vgademo_setting(query settings ${i} query)
    if(query STREQUAL "")
      string(APPEND map "    \"${variable}\": null,\n")
    else()
      string(APPEND map "    \"${variable}\": \"${query}\",\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT
"// Made by the build from platform/core/settings.json: edit that, not this.
// The page's query parameters and the settings they give. A parameter that names no
// setting is handed on as VGADEMO_NAME, so the program's own warning names the nearest;
// one that would reach a setting by another spelling (another case, a setting the page
// takes none of) is refused here, with a line.
\"use strict\";
window.vgademoSettings = {
  // Each setting's variable and its query parameter (null: the page takes none).
  queries: {
${map}  },
  // The environment a query gives (every parameter but the page's own, `own`), and a line
  // for each parameter the page does not take.
  environment(params, own = [\"program\"]) {
    const byQuery = new Map();
    for (const [variable, name] of Object.entries(this.queries))
      if (name !== null) byQuery.set(name, variable);
    const env = {}, refused = [];
    for (const [name, value] of params) {
      if (own.includes(name)) continue;
      if (byQuery.has(name)) {
        env[byQuery.get(name)] = value;
        continue;
      }
      const variable = \"VGADEMO_\" + name.toUpperCase();
      // A name with = or NUL would be another variable, or another value, in the environment.
      if (Object.hasOwn(this.queries, variable) || /[=\\0]/.test(name)) {
        const meant = Object.hasOwn(this.queries, variable) ? this.queries[variable] : null;
        refused.push(\"vgademo: the page takes no \" + name + (meant ? \"; did you mean \" + meant + \"?\" : \"\"));
      } else {
        env[variable] = value;
      }
    }
    return { env, refused };
  },
};
" @ONLY)
endfunction()

# For a shell completion: the commands, the programs and every option with its values.
function(vgademo_setting_table_commands file programs)
  set(json "${VGADEMO_SETTINGS_TEXT}")
  string(JSON json REMOVE "${json}" "//")
  set(list "[]")
  set(k 0)
  foreach(p IN LISTS programs)
    string(JSON list SET "${list}" ${k} "\"${p}\"")
    math(EXPR k "${k} + 1")
  endforeach()
  string(JSON json SET "${json}" programs "${list}")
  string(JSON json SET "${json}" commands "[\"demo\", \"list\"]")
  string(JSON json SET "${json}" "//" "\"Made by the build from platform/core/settings.json and the programs' declarations: the vgademo command's programs, commands and options, each option's values. Every option but --action is taken by every program and by demo; --help and --version too.\"")
  file(CONFIGURE OUTPUT ${file} CONTENT "${json}\n" @ONLY)
endfunction()
