// What an install holds, for the install and package tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/testkit/testkit.h"

inline const char* const kPrograms[] = {"scroller", "triangles", "picture", "dots"};

// Every file under `root`, relative to it, as "a/b/c".
inline std::set<std::string> installed_files(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory()) files.insert(e.path().lexically_relative(root).generic_string());
  return files;
}

// The files of an install, relative to its prefix: the command alone on the PATH, the
// programs in their own folder with the window's module beside them, the bundled drive,
// the documents and the manual page.
inline std::set<std::string> expected_files() {
  std::set<std::string> files{"bin/vgademo", "share/doc/vgademo/README.md",
                              "share/doc/vgademo/CHARS.TXT", "share/man/man1/vgademo.1"};
  for (const char* p : kPrograms) files.insert(std::string("libexec/vgademo/") + p);
  if (VGADEMO_WINDOW) files.insert("libexec/vgademo/vgademo-window.so");
  for (const auto& f : installed_files(testkit::bundled_disk()))
    files.insert("share/vgademo/disk/" + f);
  return files;
}

inline std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
