// The run-time services' one state object, which reset_dos puts back. Internal to
// platform/dos: the programs see only dos.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos::detail {

inline constexpr int kFirstHandle = 5;  // 0-4 are the standard devices
inline constexpr int kMaxOpenFiles = 15;

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};

// The program's heap: every block the host gave, with its size, counted against
// VGADEMO_HEAP. Owned here, so a reset gives back whatever a program kept.
struct Heap {
  uint32_t used = 0;
  std::unordered_map<void*, std::pair<std::unique_ptr<void, FreeBlock>, uint32_t>> blocks;
};

struct State {
  // The host descriptor behind DOS handle kFirstHandle + i, -1 when it is closed.
  std::array<int, kMaxOpenFiles> host_fd = [] {
    std::array<int, kMaxOpenFiles> a{};
    a.fill(-1);
    return a;
  }();
  Heap heap;
  KeySource* key_source = nullptr;  // the window's keys, when there is one
  InputRecorder* input_recorder = nullptr;
  std::vector<InputEntry> playback;  // what the reads take first
  size_t played = 0;                 // how many of them they have taken
  std::string playback_from;         // the file they came from, for messages
  uint32_t random = 0;              // the random source's state
};

State& state();

}  // namespace platform::dos::detail
