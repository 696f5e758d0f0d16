// make_completion bash|zsh OUT: writes the shell's completion script for vgademo to OUT.
#include <fstream>
#include <iostream>
#include <string>

#include "cli/completion.h"

int main(int argc, char** argv) {
  const std::string shell = argc == 3 ? argv[1] : "";
  if (shell != "bash" && shell != "zsh") {
    std::cerr << "usage: make_completion bash|zsh OUT\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << (shell == "bash" ? cli::bash_completion() : cli::zsh_completion());
  out.close();
  if (!out) {
    std::cerr << "make_completion: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
