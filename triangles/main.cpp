#include <cstring>

#include "platform/platform.h"
#include "triangles/triangles.h"

// The front end's `vgademo triangles --action N` arrives as this private first argument
// (N one of 1, 2, 3, 9, checked there); it is no option of the program's own.
constexpr char kFirstActionArgument[] = "--front-end-action=";

int main(int argc, char** argv) {
  int16_t first_choice = 8;
  const size_t n = sizeof kFirstActionArgument - 1;
  if (argc >= 2 && std::strncmp(argv[1], kFirstActionArgument, n) == 0 &&
      std::strlen(argv[1]) == n + 1 && std::strchr("1239", argv[1][n])) {
    first_choice = static_cast<int16_t>(argv[1][n] - '0');
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  return platform::run_program({"triangles", VGADEMO_PROGRAM_SUMMARY}, argc, argv,
                               [first_choice] { triangles::TrianglesMain(first_choice); });
}
