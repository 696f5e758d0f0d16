// Shell completion for the `vgademo` command, made from its programs and the settings'
// table: the programs, the options each takes, and the values of each option where they
// are a fixed few (adapters, clock, on/off, ...), files for a file and folders for a
// directory. make_completion writes these scripts at build time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What an option's value completes to.
struct CompletedOption {
  enum class Value { none, words, file, directory };
  std::string name;  // "--adapter"
  std::string help;
  Value value = Value::none;       // none with `takes_value` false: a flag
  bool takes_value = true;
  std::vector<std::string> words;  // for Value::words
};

// The options `command` (a program, demo or list) takes, in --help's order.
std::vector<CompletedOption> completed_options(std::string_view command);

// The commands, in --help's order: the programs, then demo and list.
struct CompletedCommand {
  std::string name, help;
};
std::vector<CompletedCommand> completed_commands();

// The scripts: for bash (bash-completion's completions/vgademo) and zsh (_vgademo).
std::string bash_completion();
std::string zsh_completion();

}  // namespace cli
