// make_picture OUT.bmp: writes the bundled picture (see landscape.h) to OUT.bmp.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/picture/landscape.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_picture OUT.bmp\n";
    return 2;
  }
  const std::string bytes = tools::picture::landscape_bmp();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so it has to come before the test. The stream keeps
  // any earlier failure, so one test covers opening, writing and closing.
  out.close();
  if (!out) {
    std::cerr << "make_picture: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
