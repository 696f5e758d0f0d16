// The main() of every program: the build compiles it into each program binary with the
// program's name and line (VGADEMO_PROGRAM_NAME, VGADEMO_PROGRAM_SUMMARY), and runs the
// main line the program named (vgademo::Program) on the emulated PC.
#include <cstring>
#include <string_view>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "vgademo/program.h"

#if !defined(VGADEMO_PROGRAM_NAME) || !defined(VGADEMO_PROGRAM_SUMMARY)
#error "the build names the program and its line (vgademo_program)"
#endif

// The front end's `vgademo NAME --action N` arrives as this private first argument, for
// a program whose main line takes one; it is no option of the program's own.
constexpr std::string_view kFirstActionArgument = "--front-end-action=";

int main(int argc, char** argv) {
  const vgademo::Program* program = vgademo::Program::entered();
  if (program == nullptr) {
    platform::core::report(std::string(VGADEMO_PROGRAM_NAME) +
                           " names no main line (const vgademo::Program program{Main};)");
    return platform::core::kExitInternal;
  }
  int16_t action = program->none;
  if (program->action_main != nullptr && argc >= 2) {
    const std::string_view arg = argv[1];
    if (arg.starts_with(kFirstActionArgument) && arg.size() == kFirstActionArgument.size() + 1 &&
        program->actions.find(arg.back()) != std::string_view::npos) {
      action = static_cast<int16_t>(arg.back() - '0');
      argv[1] = argv[0];
      --argc;
      ++argv;
    }
  }
  return platform::run_program({VGADEMO_PROGRAM_NAME, VGADEMO_PROGRAM_SUMMARY}, argc, argv,
                               [program, action] {
                                 VideoSupportStartUp();
                                 if (program->action_main != nullptr)
                                   program->action_main(action);
                                 else
                                   program->main();
                               });
}
