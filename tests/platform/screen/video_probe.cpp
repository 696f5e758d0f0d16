/*
 * Runs ffprobe and ffmpeg as shell commands and turns what they print into values for the tests.
 * Paths are quoted for the shell, the command's standard output is collected as bytes, and these
 * are then parsed as key=value lines or cut into raw RGB frames.
 */
#include "tests/platform/screen/video_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace recording_test {

namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Empty if the pipe cannot be opened. The limit is tested before each read, so the result can run
// past it by less than one buffer; callers cut it to size.
std::string output_of(const std::string& command, size_t limit = 1 << 30) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[1 << 16];
  size_t n = 0;
  while (out.size() < limit && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

}  // namespace

bool have_ffmpeg() {
  // The shell returns 0 only if both programs are found on the PATH.
  return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
         0;
}

Probe probe(const std::filesystem::path& video) {
  Probe p;
  const std::string out = output_of(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=width,height,nb_read_frames,r_frame_rate,display_aspect_ratio -of "
      "default=noprint_wrappers=1 " +
      quoted(video));
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "width") p.width = std::stoi(value);
    if (key == "height") p.height = std::stoi(value);
    if (key == "nb_read_frames") p.frames = std::stoi(value);
    if (key == "display_aspect_ratio") p.display_aspect = value;
    if (key == "r_frame_rate") {
      // The rate comes as a fraction, so 30/1 gives 30.
      const auto slash = value.find('/');
      p.frame_rate = std::stod(value.substr(0, slash)) / std::stod(value.substr(slash + 1));
    }
  }
  // The count stays 0 when ffprobe fails or prints nothing usable. The calling test is marked as
  // failed but goes on with what was read.
  if (p.frames == 0) ADD_FAILURE() << "ffprobe found no frames in " << video << ": " << out;
  return p;
}

std::vector<uint8_t> read_frame(const std::filesystem::path& video, int n, int width, int height) {
  const size_t size = static_cast<size_t>(width) * height * 3;
  // The backslash keeps the comma inside eq() from ending the filter, and passthrough stops ffmpeg
  // from repeating or dropping frames to even out the rate.
  const std::string out =
      output_of("ffmpeg -v error -i " + quoted(video) + " -vf 'select=eq(n\\," + std::to_string(n) +
                    ")' -fps_mode passthrough -frames:v 1 -f rawvideo "
                    "-pix_fmt rgb24 pipe:1",
                size);
  if (out.size() < size) return {};
  return std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

std::vector<std::vector<uint8_t>> read_frames(const std::filesystem::path& video, int width,
                                              int height) {
  const size_t size = static_cast<size_t>(width) * height * 3;
  const std::string out = output_of("ffmpeg -v error -i " + quoted(video) +
                                    " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 pipe:1");
  std::vector<std::vector<uint8_t>> frames;
  // Width and height must be above zero, or the step would never advance.
  for (size_t at = 0; at + size <= out.size(); at += size)
    frames.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(at),
                        out.begin() + static_cast<std::ptrdiff_t>(at + size));
  return frames;
}

}  // namespace recording_test
