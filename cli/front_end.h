// The `vgademo` command: one front end for the four programs.
//
//   vgademo PROGRAM [options]   run one program; each option sets one VGADEMO_* setting,
//                               over the environment's value
//   vgademo demo [options]      the four in order, each writing files of its own
//   vgademo list                the programs, one line each
//   vgademo --help | --version
//
// It knows the programs by name and starts their binaries; it holds no setting itself:
// it only hands them on in the environment, checked first by the settings' own parser so
// a bad value is said as the option that gave it. Unknown programs and options get one
// line and exit code 64, with the nearest valid name.
#pragma once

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
// The four programs in the demo's order.
std::span<const ProgramEntry> programs();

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
    "the four programs in order, each writing files of its own (scroller-FILE, triangles-FILE, "
    "...)";
inline constexpr std::string_view kListSummary = "the programs, each with its one-line description";

// The private argument that carries `triangles --action N` to the triangles binary.
inline constexpr std::string_view kFirstActionArgument = "--front-end-action=";

// The private argument that tells a program of `vgademo demo` its place in it (1 to 4):
// its N key then ends it with core::kExitDemoNext, and the demo goes on.
inline constexpr std::string_view kDemoArgument = "--front-end-demo=";

// `vgademo args...` in the environment `env`: the exit code.
int front_end(const std::vector<std::string>& args, const Environment& env, Launcher& launcher,
              std::ostream& out, std::ostream& err);

}  // namespace cli
