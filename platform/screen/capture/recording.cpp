/*
 * Turns the run's refreshes into the frames of one recording and hands them to a format through
 * add, add_last and close. on_refresh passes the sampled refreshes to take, show_end offers one
 * more picture, and finish tries the final screen, closes the file and reports. An OutputError
 * from the format sets failed_, after which no more frames are handed on and finish returns false.
 * Text-mode frames are only counted, and become black frames if graphics return.
 */
#include "platform/screen/capture/recording.h"

#include <unistd.h>

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "platform/screen/capture/output_file.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

namespace platform::screen {

namespace {

// What a text-mode frame shows: nothing, in black.
const std::array<uint8_t, vga::kMaxPixels>& black_pixels() {
  static const std::array<uint8_t, vga::kMaxPixels> zeros{};
  return zeros;
}

Frame frame_of(const vga::FrameView& frame) {
  Frame p;
  p.width = frame.width;
  p.height = frame.height;
  p.colours = frame.colours;
  p.pixels = frame.pixels;
  p.rgb = rgb8_palette(frame);
  return p;
}

}  // namespace

Recording::Recording(std::filesystem::path path, core::Nanos period, core::Capture capture)
    : path_(std::move(path)), period_(period), capture_(capture) {
  // Only a terminal gets the progress line, and only when nobody redirected the streams.
  progress_ = core::errors_to_terminal();
}

bool Recording::sampled(uint64_t index, core::Nanos at) const {
  if (period_ == 0) return true;
  // The first sample time at or after this refresh; it belongs to this refresh if the
  // next refresh comes after it.
  const core::Nanos sample = (at + period_ - 1) / period_ * period_;
  // With a period of 40 and refreshes at 70, 84 and 98, 70 rounds up to 80, before 84, so it is
  // taken; 84 rounds up to 120, past 98, so it is not. A refresh stands for one sample at most, so
  // the period must not be shorter than the gap between refreshes.
  return sample < core::refresh_time(index + 1);
}

void Recording::on_refresh(uint64_t index, core::Nanos at) {
  if (failed_ || !sampled(index, at)) return;
  take(vga::adapter().frame(), false);
  if (progress_) show_progress(at);
}

void Recording::take(const vga::FrameView& screen, bool last) {
  try {
    const vga::FrameView frame = as_captured(screen, capture_, shown_pixels_, ShownFor::moving);
    if (!frame.graphics) {
      if (started_) ++text_frames_;
      return;
    }
    // The gap is filled before the new picture so that the picture keeps its place in time: three
    // text samples become three black frames.
    if (text_frames_ > 0) {
      Frame black;
      black.width = last_width_;
      black.height = last_height_;
      black.colours = last_colours_;
      const size_t count = static_cast<size_t>(last_width_) * last_height_;
      if (count <= black_pixels().size()) {
        black.pixels = black_pixels().data();
      } else {
        // The last size is that of the captured picture, which at 4:3 may be larger than the
        // adapter's own.
        black_.assign(count, 0);
        black.pixels = black_.data();
      }
      for (; text_frames_ > 0; --text_frames_) add(black);
    }
    const Frame p = frame_of(frame);
    if (last)
      add_last(p);
    else
      add(p);
    started_ = true;
    last_width_ = frame.width;
    last_height_ = frame.height;
    last_colours_ = frame.colours;
  } catch (const OutputError& e) {
    fail(e.what());
  }
}

void Recording::fail(const std::string& why) {
  failed_ = true;
  failure_ = why;
  abandon();
}

void Recording::show_progress(core::Nanos at) {
  const auto now = std::chrono::steady_clock::now();
  // Ten updates a second at most in real time, however fast the run's own clock `at` moves.
  if (progress_shown_ && now - progress_at_ < std::chrono::milliseconds(100)) return;
  progress_at_ = now;
  progress_shown_ = true;
  std::ostringstream line;
  line << "\rrecording " << shown(path_.filename()) << ": " << std::fixed << std::setprecision(1)
       << static_cast<double>(at) / core::kSecond << " s, " << frames() << " frames\033[K";
  *core::streams().err << line.str() << std::flush;
}

void Recording::show_end(const vga::FrameView& end) {
  if (!failed_) take(end, false);
}

bool Recording::finish() {
  if (progress_shown_) *core::streams().err << "\r\033[K" << std::flush;
  progress_shown_ = false;
  if (!failed_) take(vga::adapter().frame(), true);
  if (!failed_) {
    try {
      // Called even when nothing was added, so that the format can end an empty recording; it may
      // fail too, so failed_ is tested again below.
      close(!started_);
    } catch (const OutputError& e) {
      fail(e.what());
    }
  }
  if (failed_) {
    core::report("recording: " + failure_);
    return false;
  }
  if (!started_) {
    core::report("recording: the run never showed graphics, so nothing was recorded to " +
                 shown(path_));
    return false;
  }
  say_written(path_, size_);
  return true;
}

std::unique_ptr<Presenter> make_recorder(const std::filesystem::path& path) {
  // Matched exactly, case included: "a.b.mp4" gives ".mp4", while ".MP4" is refused.
  const auto ext = path.extension().string();
  if (ext == ".gif") return make_gif_writer(path);
  if (ext == ".mp4") return make_ffmpeg_writer(path, "mp4");
  if (ext == ".webm") return make_ffmpeg_writer(path, "webm");
  if (ext == ".mkv") return make_ffmpeg_writer(path, "mkv");
  throw OutputError("cannot record to " + shown(path) +
                    ": a recording is a .gif, .mp4, .webm or .mkv file");
}

}  // namespace platform::screen
