// What the fuzz targets share beyond the kit (kit/kit.h): one scratch directory per
// process, and how a target reports a broken promise.
//
// Each target defines LLVMFuzzerTestOneInput. Built with clang and -fsanitize=fuzzer it
// is a fuzzer; built with replay_main.cpp it runs every file of the folders it is given,
// once each, which is how the seed corpora and the found inputs stay tests. The
// program's own ways of ending (kit::exit_code_of) are outcomes, not crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/kit.h"

namespace fuzz {

// A directory made on first use and removed when the process ends.
const std::filesystem::path& scratch_dir();

// A broken promise of the code under test: report it and abort, so the fuzzer keeps the
// input and the replay fails.
[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
