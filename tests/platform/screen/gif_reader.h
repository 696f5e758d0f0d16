// Reads a GIF back as a viewer shows it: each frame drawn over the one before.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace recording_test {

using Rgb = std::array<uint8_t, 3>;

struct Frame {
  std::vector<Rgb> screen;  // the whole logical screen after this frame, rows top down
  int delay = 0;            // 1/100 s
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle this frame encodes
  bool local_table = false;
};

struct Gif {
  bool valid = false;
  int width = 0, height = 0;
  bool loops = false;  // carries the loop-for-ever extension
  std::vector<Frame> frames;
  int total_delay() const;
  Rgb at(size_t frame, int x, int y) const {
    return frames[frame].screen[static_cast<size_t>(y) * width + x];
  }
};

// Fails the test (and returns an invalid Gif) when the file does not decode.
Gif read_gif(const std::filesystem::path& path);

}  // namespace recording_test
