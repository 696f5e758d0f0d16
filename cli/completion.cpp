#include "cli/completion.h"

#include <algorithm>
#include <optional>
#include <span>
#include <sstream>

#include "cli/front_end.h"
#include "platform/core/core.h"

namespace cli {

namespace {

// The one place that reads the settings' table (platform/core/settings.json, through
// core's kSettingTable and kCommandOptions): what each option's value completes to.
CompletedOption from_table(std::string_view option, std::string_view value,
                           std::optional<platform::core::SettingKind> kind,
                           std::span<const std::string_view> values, std::string_view help) {
  using platform::core::SettingKind;
  CompletedOption o{std::string(option), std::string(help), CompletedOption::Value::none,
                    !value.empty(), {}};
  if (kind == SettingKind::file)
    o.value = CompletedOption::Value::file;
  else if (kind == SettingKind::folder)
    o.value = CompletedOption::Value::directory;
  else if (!values.empty())
    o.value = CompletedOption::Value::words;
  for (const auto v : values) o.words.emplace_back(v);
  return o;
}

// `text` inside single quotes, for either shell.
std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

std::vector<CompletedCommand> completed_commands() {
  std::vector<CompletedCommand> out;
  for (const auto& p : programs()) out.push_back({std::string(p.name), std::string(p.summary)});
  out.push_back({"demo", std::string(kDemoSummary)});
  out.push_back({"list", std::string(kListSummary)});
  return out;
}

std::vector<CompletedOption> completed_options(std::string_view command) {
  std::vector<CompletedOption> out;
  if (command == "list") return out;
  for (const auto& s : platform::core::kSettingTable)
    if (!s.option.empty()) out.push_back(from_table(s.option, s.value, s.kind, s.values, s.help));
  for (const auto& o : platform::core::kCommandOptions)
    if (o.programs.empty() ||
        std::find(o.programs.begin(), o.programs.end(), command) != o.programs.end())
      out.push_back(from_table(o.option, o.value, std::nullopt, o.values, o.help));
  return out;
}

std::string bash_completion() {
  std::vector<std::string> commands;
  for (const auto& c : completed_commands()) commands.push_back(c.name);
  std::string alternatives;
  for (const auto& c : commands) alternatives += (alternatives.empty() ? "" : "|") + c;
  std::ostringstream s;
  s << "# bash completion for vgademo: its programs, their options and the options' values.\n"
       "# Made by make_completion from the command's own table of options; do not edit.\n"
       "# Names are offered whole (spaces, newlines and all) and never expanded: each reply is\n"
       "# read as one line of compgen's, or one name a quoted glob found.\n"
       "_vgademo_words() {\n"
       "  mapfile -t COMPREPLY < <(compgen -W \"$1\" -- \"$2\")\n"
       "}\n"
       "_vgademo_names() {\n"
       "  compopt -o filenames 2>/dev/null\n"
       "  local name\n"
       "  for name in \"$2\"*; do\n"
       "    [[ -e $name || -L $name ]] || continue\n"
       "    [[ $1 == d && ! -d $name ]] && continue\n"
       "    COMPREPLY+=(\"$name\")\n"
       "  done\n"
       "}\n"
       "_vgademo() {\n"
       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
       "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
       "  # --option=value: bash makes the '=' a word of its own.\n"
       "  if [[ $cur == = ]]; then\n"
       "    cur=\n"
       "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
       "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
       "  fi\n"
       "  local command= i\n"
       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
       "    case ${COMP_WORDS[i]} in\n"
       "      "
    << alternatives << ")\n"
    << "        command=${COMP_WORDS[i]}\n"
       "        break\n"
       "        ;;\n"
       "    esac\n"
       "  done\n"
       "  COMPREPLY=()\n"
       "  if [[ -z $command ]]; then\n"
       "    _vgademo_words '"
    << joined(commands) << " --help --version' \"$cur\"\n"
    << "    return\n"
       "  fi\n"
       "  # The value of the option before.\n"
       "  case $command:$prev in\n";
  // Each option once, with the commands that take it.
  std::vector<std::pair<CompletedOption, std::string>> values;
  for (const auto& c : commands) {
    for (const auto& o : completed_options(c)) {
      if (!o.takes_value) continue;
      const auto known = std::find_if(values.begin(), values.end(),
                                      [&](const auto& v) { return v.first.name == o.name; });
      if (known == values.end())
        values.push_back({o, c + ":" + o.name});
      else
        known->second += "|" + c + ":" + o.name;
    }
  }
  for (const auto& [o, pattern] : values) {
    s << "    " << pattern << ")\n";
    switch (o.value) {
      case CompletedOption::Value::words:
        s << "      _vgademo_words '" << joined(o.words) << "' \"$cur\"\n";
        break;
      case CompletedOption::Value::file:
        s << "      _vgademo_names f \"$cur\"\n";
        break;
      case CompletedOption::Value::directory:
        s << "      _vgademo_names d \"$cur\"\n";
        break;
      case CompletedOption::Value::none:
        break;  // a number or a time to type: nothing to offer
    }
    s << "      return\n      ;;\n";
  }
  s << "  esac\n"
       "  # The options of the command.\n"
       "  case $command in\n";
  for (const auto& c : commands) {
    std::vector<std::string> names;
    for (const auto& o : completed_options(c)) names.push_back(o.name);
    names.push_back("--help");
    s << "    " << c << ") _vgademo_words '" << joined(names) << "' \"$cur\" ;;\n";
  }
  s << "  esac\n"
       "}\n"
       "complete -F _vgademo vgademo\n";
  return s.str();
}

std::string zsh_completion() {
  // One _arguments spec per option: --name=[help]:what:action.
  const auto spec = [](const CompletedOption& o) {
    std::string help;
    for (const char c : o.help) {
      if (c == '[' || c == ']' || c == '\\') help += '\\';
      help += c;
    }
    if (!o.takes_value) return shell_quoted(o.name + "[" + help + "]");
    std::string action = " ";
    switch (o.value) {
      case CompletedOption::Value::words:
        action = "(" + joined(o.words) + ")";
        break;
      case CompletedOption::Value::file:
        action = "_files";
        break;
      case CompletedOption::Value::directory:
        action = "_files -/";
        break;
      case CompletedOption::Value::none:
        break;
    }
    return shell_quoted(o.name + "=[" + help + "]:" + o.name.substr(2) + ":" + action);
  };
  std::ostringstream s;
  s << "#compdef vgademo\n"
       "# zsh completion for vgademo: its programs, their options and the options' values.\n"
       "# Made by make_completion from the command's own table of options; do not edit.\n"
       "_vgademo() {\n"
       "  local curcontext=$curcontext state line\n"
       "  local -a commands\n"
       "  commands=(\n";
  for (const auto& c : completed_commands()) {
    std::string entry = c.name + ":";
    for (const char ch : c.help) entry += ch == ':' ? std::string("\\:") : std::string(1, ch);
    s << "    " << shell_quoted(entry) << "\n";
  }
  s << "  )\n"
       "  _arguments -C '(- *)--help[what the command takes]' '(- *)--version[the version]' \\\n"
       "    '1:command:->command' '*::option:->option' && return\n"
       "  case $state in\n"
       "    command) _describe -t commands 'vgademo command' commands ;;\n"
       "    option)\n"
       "      case $words[1] in\n";
  for (const auto& c : completed_commands()) {
    s << "        " << c.name << ")\n          _arguments '(- *)--help[what it takes]'";
    for (const auto& o : completed_options(c.name)) s << " \\\n            " << spec(o);
    s << "\n          ;;\n";
  }
  s << "      esac\n"
       "      ;;\n"
       "  esac\n"
       "}\n"
       "_vgademo \"$@\"\n";
  return s.str();
}

}  // namespace cli
