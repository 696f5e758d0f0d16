// The recordings' common timeline, inside the screen layer.
//
// A Recording is a presenter on the clock. It decides which refresh points become frames
// and what each frame holds; a format (GIF, video) only encodes what it is handed:
//   - A format with a frame period takes, for each sample time t = n * period (n >= 1),
//     the refresh point at or just before t. Refreshes are closer together than any
//     period used here, so every sample has its own refresh: none is dropped, none
//     repeated. A format without one takes every refresh.
//   - The recording starts at the first frame that shows graphics. Text mode between two
//     graphics periods is a black frame of the last size; text mode after the last
//     graphics period is left out, so the last frame is the last picture.
//   - When the run ends with graphics still on, the screen as the program left it is one
//     more frame (only if it differs from the last): it stays on the monitor after the
//     program has gone, even if no refresh has shown it yet.
// A format that fails stops the recording; finish() then says why and returns false.
//
// Names: a Recording is this timeline (recording.cpp); make_recorder picks the writer for
// VGADEMO_RECORD by its extension; the GIF writer (gif_writer.cpp, giflib) and the ffmpeg
// writer (ffmpeg_writer.cpp and its parts, ffmpeg.h) encode the Frames the timeline hands them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

namespace platform::screen {

// One frame as a format sees it: pixel values and the 8-bit colour each value shows.
// `pixels` is only valid during the call it is handed to.
struct Frame {
  int width = 0, height = 0, colours = 0;
  const uint8_t* pixels = nullptr;  // width * height, rows top to bottom
  std::array<Rgb8, 256> rgb{};
};

class Recording : public Presenter {
 public:
  // `period` is the time between samples; 0 takes every refresh. `capture` is what each
  // frame shows: the screen as it is, or at 4:3 as it was shown (as_captured).
  Recording(std::filesystem::path path, core::Nanos period,
            core::Capture capture = core::Capture::exact);

  void on_refresh(uint64_t index, core::Nanos at) final;
  bool finish() final;
  void show_end(const vga::FrameView& end) final;

 protected:
  // One frame of the grid. Throws OutputError.
  virtual void add(const Frame& frame) = 0;
  // The screen the run ended on: a frame only if it differs from the last one added.
  virtual void add_last(const Frame& frame) = 0;
  // Completes the file (nothing was added if `empty`). Throws OutputError.
  virtual void close(bool empty) = 0;
  // Gives up: removes what was begun. Must not throw.
  virtual void abandon() = 0;
  // Frames written so far, for the progress line.
  virtual uint64_t frames() const = 0;

  const std::filesystem::path& path() const { return path_; }
  // The file is complete under its name, `size` bytes (said on a terminal at the end).
  void committed(std::uintmax_t size) { size_ = size; }

 private:
  bool sampled(uint64_t index, core::Nanos at) const;
  void take(const vga::FrameView& frame, bool last);
  void fail(const std::string& why);
  void show_progress(core::Nanos at);

  std::filesystem::path path_;
  core::Nanos period_;
  core::Capture capture_;
  std::vector<uint8_t> shown_pixels_;  // a frame at 4:3
  std::vector<uint8_t> black_;         // text mode at a size beyond the adapter's
  std::uintmax_t size_ = 0;
  bool started_ = false;  // a graphics frame has been added
  bool failed_ = false;   // the format gave up; nothing more is added
  std::string failure_;
  uint64_t text_frames_ = 0;  // text-mode frames not yet known to lie between graphics
  int last_width_ = 0, last_height_ = 0, last_colours_ = 0;
  bool progress_ = false;  // stderr is a terminal
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point progress_at_{};
};

std::unique_ptr<Presenter> make_gif_writer(const std::filesystem::path& path);
// `container` is "mp4", "webm" or "mkv".
std::unique_ptr<Presenter> make_ffmpeg_writer(const std::filesystem::path& path,
                                               const std::string& container);

}  // namespace platform::screen
