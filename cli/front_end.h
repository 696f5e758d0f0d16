// The `vgademo` command: one front end for the programs.
//
//   vgademo PROGRAM [options]   run one program; each option sets one VGADEMO_* setting,
//                               over the environment's value
//   vgademo demo [options]      the table's programs in order, each writing files of its own
//   vgademo list                the programs, one line each
//   vgademo --help | --version
//
// It knows the programs by name and starts their binaries; it holds no setting itself:
// it only hands them on in the environment, checked first by the settings' own parser so
// a bad value is said as the option that gave it. Unknown programs and options get one
// line and exit code 64, with the nearest valid name.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

using Environment = std::map<std::string, std::string>;

struct ProgramEntry {
  std::string_view name;
  std::string_view summary;
};
// The programs of programs.txt, in the demo's order.
std::span<const ProgramEntry> programs();

// A program found installed or built beside the table's (its binary NAME and its line
// in NAME.summary, which vgademo_program puts beside it).
struct FoundProgram {
  std::string name;
  std::string summary;
};
// The programs in `dir` that are not the table's, by name: each an executable file NAME
// with a file NAME.summary of one line beside it, NAME a program's name (a small letter,
// then small letters, digits or _; not demo or list). Anything else there is passed over.
std::vector<FoundProgram> found_programs(const std::filesystem::path& dir);

// One option and the setting it sets.
struct Flag {
  std::string name;     // "--speed"
  std::string setting;  // "VGADEMO_SPEED"
  std::string value;    // what it takes, for --help: "N|max"
  std::string help;
};
// Every setting's option, in the order of the settings' table.
std::vector<Flag> flags();

// One program binary to start.
struct ProgramRun {
  std::string program;            // one of programs()
  std::vector<std::string> args;  // its arguments, after its name
  Environment env;                // its whole environment
};

// How the front end starts the binaries (a test puts in one that only records).
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Runs it to its end: its exit code, 128 + the signal when one ended it.
  virtual int run(const ProgramRun& run) = 0;
  // Becomes it (a single program): returns only when it could not start, with the code
  // to end with, having said why.
  virtual int become(const ProgramRun& run) = 0;
};

// What demo and list are, for --help and the shell's completion.
inline constexpr std::string_view kDemoSummary =
    "the programs of programs.txt in order, each writing files of its own (PROGRAM-FILE)";
inline constexpr std::string_view kListSummary = "the programs, each with its one-line description";

// The private argument that carries `PROGRAM --action N` to a program that takes it.
inline constexpr std::string_view kFirstActionArgument = "--front-end-action=";

// The private argument that tells a program of `vgademo demo` its place in it (1 to 9):
// its N key then ends it with core::kExitDemoNext, and the demo goes on.
inline constexpr std::string_view kDemoArgument = "--front-end-demo=";

// `vgademo args...` in the environment `env`: the exit code. `found` are programs beyond
// the table's (found_programs): listed and run as they are; the demo runs the table's.
int front_end(const std::vector<std::string>& args, const Environment& env, Launcher& launcher,
              std::ostream& out, std::ostream& err, const std::vector<FoundProgram>& found = {});

}  // namespace cli
