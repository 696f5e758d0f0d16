# The settings' one table (platform/core/settings.json) and what the build makes from it.
# Read at configure time; editing the table configures again.
set(VGADEMO_SETTINGS_JSON ${PROJECT_SOURCE_DIR}/platform/core/settings.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VGADEMO_SETTINGS_JSON})
file(READ ${VGADEMO_SETTINGS_JSON} VGADEMO_SETTINGS_TEXT)
# What the build makes for the compilers (core's setting_ids.inc), seen by every target.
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

# The help line of row `i` as --help and the manual page give it: the table's help, then
# the default (default_text, or the value itself) without the reference's backticks.
function(_vgademo_help out i)
  _vgademo_setting(help settings ${i} help)
  _vgademo_setting(default settings ${i} default)
  _vgademo_setting(default_text settings ${i} default_text)
  if(default_text STREQUAL "")
    set(default_text "${default}")
  endif()
  if(NOT default_text STREQUAL "")
    string(REPLACE "`" "" default_text "${default_text}")
    string(APPEND help " (default: ${default_text})")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# The C++ of the table, for the settings parser and the vgademo command: `ids`, the names
# of the rows (which every file sees, and which change only with the rows), and `source`,
# the rows themselves (compiled once, so that an edit of a row's text rebuilds one object).
function(vgademo_setting_table_cxx ids source)
  _vgademo_rows(rows settings)
  set(rows_of_settings ${rows})
  set(id_list "")
  set(arrays "")
  set(table "")
  foreach(i IN LISTS rows)
    foreach(key variable option value unit default_text browser query)
      _vgademo_setting(${key} settings ${i} ${key})
      _vgademo_cxx(${key}_q "${${key}}")
    endforeach()
    _vgademo_help(help ${i})
    _vgademo_cxx(help_q "${help}")
    foreach(key kind check)
      _vgademo_setting(${key} settings ${i} ${key})
    endforeach()
    if(check STREQUAL "")
      set(check none)
    endif()
    string(REGEX REPLACE "^VGADEMO_" "" id "${variable}")
    string(TOLOWER "${id}" id)
    string(APPEND id_list "  ${id},\n")
    foreach(list values extensions)
      _vgademo_setting(words settings ${i} ${list})
      set(${list}_q "{}")
      if(words)
        _vgademo_cxx_words(quoted "${words}")
        string(APPEND arrays "constexpr std::string_view k_${list}_${id}[] = {${quoted}};\n")
        set(${list}_q "k_${list}_${id}")
      endif()
    endforeach()
    _vgademo_setting(apart settings ${i} apart)
    set(apart_q "{}")
    if(apart)
      list(TRANSFORM apart REPLACE "^VGADEMO_" "")
      list(TRANSFORM apart TOLOWER)
      list(TRANSFORM apart PREPEND "SettingId::")
      list(JOIN apart ", " apart)
      string(APPEND arrays "constexpr SettingId k_apart_${id}[] = {${apart}};\n")
      set(apart_q "k_apart_${id}")
    endif()
    set(lowest 0)
    set(highest kNoHighest)
    string(JSON range_type TYPE "${VGADEMO_SETTINGS_TEXT}" settings ${i} range)
    if(range_type STREQUAL "ARRAY")
      string(JSON lowest GET "${VGADEMO_SETTINGS_TEXT}" settings ${i} range 0)
      string(JSON highest_type TYPE "${VGADEMO_SETTINGS_TEXT}" settings ${i} range 1)
      if(NOT highest_type STREQUAL "NULL")
        string(JSON highest GET "${VGADEMO_SETTINGS_TEXT}" settings ${i} range 1)
      endif()
    endif()
    string(JSON default_type TYPE "${VGADEMO_SETTINGS_TEXT}" settings ${i} default)
    if(default_type STREQUAL "NULL")
      set(default_q "std::nullopt")
    else()
      _vgademo_setting(default settings ${i} default)
      _vgademo_cxx(default_q "${default}")
    endif()
    string(APPEND table "    {${variable_q}, ${option_q}, ${value_q}, SettingKind::${kind}, ${values_q}, "
      "${lowest}, ${highest}, ${unit_q}, ${extensions_q}, ${default_q}, ${default_text_q}, "
      "SettingCheck::${check}, ${apart_q}, ${browser_q}, ${help_q}, ${query_q}},\n")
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
      string(APPEND arrays "constexpr std::string_view k_option_values_${id}[] = {${words}};\n")
      set(values_q "k_option_values_${id}")
    endif()
    # No programs named: every program takes it (and demo).
    set(progs_q "{}")
    if(programs)
      string(APPEND arrays "constexpr std::string_view k_option_programs_${id}[] = {${progs}};\n")
      set(progs_q "k_option_programs_${id}")
    endif()
    string(APPEND options "    {${option_q}, ${value_q}, ${values_q}, ${progs_q}, ${help_q}},\n")
  endforeach()
  list(LENGTH rows_of_settings count)
  file(CONFIGURE OUTPUT ${ids} CONTENT
"// Made by the build from platform/core/settings.json: edit that, not this.
enum class SettingId : std::size_t {
${id_list}};
inline constexpr std::size_t kSettingCount = ${count};
" @ONLY)
  file(CONFIGURE OUTPUT ${source} CONTENT
"// Made by the build from platform/core/settings.json: edit that, not this.
#include <limits>

#include \"platform/core/core.h\"

namespace platform::core {

namespace {

constexpr double kNoHighest = std::numeric_limits<double>::infinity();
${arrays}constexpr SettingInfo kSettings[] = {
${table}};
constexpr CommandOption kOptions[] = {
${options}};

}  // namespace

const std::span<const SettingInfo> kSettingTable = kSettings;
const std::span<const CommandOption> kCommandOptions = kOptions;

}  // namespace platform::core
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
    foreach(key variable option value)
      _vgademo_setting(${key} settings ${i} ${key})
    endforeach()
    _vgademo_help(help ${i})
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
    foreach(key variable accepts default default_text)
      _vgademo_setting(${key} settings ${i} ${key})
    endforeach()
    if(NOT default_text STREQUAL "")
      set(default "${default_text}")
    elseif(default STREQUAL "")
      set(default "none")
    else()
      set(default "`${default}`")
    endif()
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
