// What the fuzz targets share: one drive C: per process, and running a piece of the
// emulated PC so that the program's own ways of ending count as outcomes, not crashes.
//
// Each target defines LLVMFuzzerTestOneInput. Built with clang and -fsanitize=fuzzer it
// is a fuzzer; built with replay_main.cpp it runs every file of the folders it is given,
// once each, which is how the seed corpora and the found inputs stay tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/core.h"

namespace fuzz {

// A directory made on first use and removed when the process ends.
const std::filesystem::path& scratch_dir();

// Writes `bytes` to `relative` under `dir`, directories made as needed.
void write_file(const std::filesystem::path& dir, const std::filesystem::path& relative,
                std::string_view bytes);

// Copies a file of the bundled disk/ (e.g. "zq/bgi/TRI256.BGI") into `dir`.
void copy_from_disk(const std::filesystem::path& dir, const std::filesystem::path& relative);

// Headless, virtual clock, drawing free, fixed time of day, drive C: at `drive`.
platform::core::Settings quick_settings(const std::filesystem::path& drive);

// Runs `body`; an end of the emulated program (a run-time error, a BGI error) is an
// outcome: its code is returned, -1 when `body` returned.
int run_to_end(const std::function<void()>& body);

// A broken promise of the code under test: report it and abort, so the fuzzer keeps the
// input and the replay fails.
[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
