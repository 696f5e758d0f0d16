// What an install holds, for the install and package tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/testkit/testkit.h"

namespace fs = std::filesystem;

inline const std::vector<std::string> kPrograms = kit::programs();

// Every file under `root`, relative to it, as "a/b/c".
inline std::set<std::string> installed_files(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory()) files.insert(e.path().lexically_relative(root).generic_string());
  return files;
}

inline const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The files of an install, relative to its prefix: the command alone on the PATH, the
// programs in their own folder with the window's module beside them, the bundled drive,
// the user's guide with its pictures, the licences, the changelog, the manual page, the
// desktop entry with its icon and metainfo, and the shells' completion.
inline std::set<std::string> expected_files() {
  std::set<std::string> files{"bin/vgademo",
                              "share/doc/vgademo/README.md",
                              "share/doc/vgademo/CHARS.TXT",
                              "share/doc/vgademo/copyright",
                              "share/doc/vgademo/changelog.gz",
                              "share/man/man1/vgademo.1.gz",
                              "share/applications/vgademo.desktop",
                              "share/metainfo/" VGADEMO_APPSTREAM_ID ".metainfo.xml",
                              "share/bash-completion/completions/vgademo",
                              "share/zsh/vendor-completions/_vgademo"};
  for (const int size : kIconSizes)
    files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                 "/apps/vgademo.png");
  for (const std::string& p : kPrograms) {
    files.insert(std::string("libexec/vgademo/") + p);
    files.insert(std::string("libexec/vgademo/") + p + ".summary");
    files.insert(std::string("share/doc/vgademo/") + p + ".png");
  }
  if (VGADEMO_WINDOW) files.insert("libexec/vgademo/vgademo-window.so");
  // The kit for programs of one's own: the programs' face and the layers' faces (with the
  // parts they name) it stands on, the libraries, the CMake package and the entry point.
  const fs::path source = testkit::bundled_disk().parent_path();
  for (const char* header : {"program.h", "platform/platform.h", "video/video.h"})
    files.insert(std::string("include/vgademo/") + header);
  for (const char* layer : {"core", "dos", "graph", "vga", "screen"}) {
    for (const auto& e : fs::directory_iterator(source / "platform" / layer))
      if (e.path().extension() == ".h")
        files.insert("include/vgademo/platform/" + std::string(layer) + "/" +
                     e.path().filename().string());
    files.insert(std::string("lib/vgademo/libvgademo_") + layer + ".a");
  }
  for (const auto& e : fs::directory_iterator(testkit::bin_dir().parent_path() / "include/platform/core"))
    if (e.path().extension() == ".inc")
      files.insert("include/vgademo/platform/core/" + e.path().filename().string());
  for (const char* lib : {"platform", "video", "window_layout"})
    files.insert(std::string("lib/vgademo/libvgademo_") + lib + ".a");
  for (const char* f : {"vgademoConfig.cmake", "vgademoConfigVersion.cmake", "entry.cpp"})
    files.insert(std::string("lib/cmake/vgademo/") + f);
  for (const auto& f : installed_files(testkit::bundled_disk()))
    files.insert("share/vgademo/disk/" + f);
  return files;
}

inline std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
