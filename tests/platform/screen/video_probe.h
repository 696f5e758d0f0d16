// Looks into a video through ffprobe and ffmpeg, for the tests of the video recording.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/screen/gif_reader.h"

namespace recording_test {

bool have_ffmpeg();

struct Probe {
  int width = 0, height = 0, frames = 0;
  double frame_rate = 0;
  std::string display_aspect;  // "4:3"
};
// Counts the frames by decoding them all.
Probe probe(const std::filesystem::path& video);

// Frame `n` (from 0) as RGB rows; empty if there is none.
std::vector<uint8_t> read_frame(const std::filesystem::path& video, int n, int width = 1280,
                                int height = 960);
// Every frame, in order, as RGB rows of `width` x `height`; a short tail is dropped.
std::vector<std::vector<uint8_t>> read_frames(const std::filesystem::path& video, int width,
                                              int height);
inline Rgb pixel(const std::vector<uint8_t>& frame, int x, int y, int width = 1280) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return {frame[at], frame[at + 1], frame[at + 2]};
}

}  // namespace recording_test
