#include "platform/screen/screen.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/screen/capture/capture.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen_state.h"

namespace platform::screen {

namespace detail {

// VGADEMO_SCREENSHOT: the screen each time graphics close; the last one stays. On
// standard output ("-") a stream cannot be replaced, so the last one is kept in memory and
// written once the run is over.
class Screenshots : public vga::ModeListener {
 public:
  Screenshots(std::filesystem::path path, core::Capture capture)
      : path_(std::move(path)), capture_(capture), to_stdout_(path_ == core::kStandardOutput) {}
  void before_mode_change() override { take(); }
  void take() {
    try {
      const vga::FrameView frame = as_captured(vga::adapter().frame(), capture_, storage_);
      if (to_stdout_)
        last_ = png_bytes(frame);
      else
        size_ = write_png(path_, frame);
      written_ = true;
    } catch (const OutputError& e) {
      failed(e.what());
    }
  }
  // The run is over: the one kept for standard output goes there.
  void send() {
    if (!to_stdout_ || !written_ || !ok_) return;
    core::streams().out->flush();
    const uint8_t* at = last_.data();
    size_t left = last_.size();
    while (left > 0) {
      const ssize_t n = ::write(STDOUT_FILENO, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed("cannot write the PNG to standard output: " +
               std::string(std::strerror(n < 0 ? errno : EIO)));
        return;
      }
      at += n;
      left -= static_cast<size_t>(n);
    }
  }
  bool ok() const { return ok_; }
  // The run is over: a terminal is told of the one that stays.
  void tell_written() const {
    if (ok_ && written_ && !to_stdout_) say_written(path_, size_);
  }

 private:
  void failed(const std::string& why) {
    if (ok_) core::report("screenshot: " + why);
    ok_ = false;
  }

  std::filesystem::path path_;
  core::Capture capture_;
  bool to_stdout_;
  bool ok_ = true;
  bool written_ = false;
  std::uintmax_t size_ = 0;
  std::vector<uint8_t> storage_;  // a shown picture's pixels
  std::vector<uint8_t> last_;     // the PNG for standard output
};

// Every read the program makes: kept for a seek, which gives them again, and written to
// VGADEMO_KEYS_RECORD (when it names a file) once the run is over.
class KeysFile final : public dos::InputRecorder {
 public:
  explicit KeysFile(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}
  void began(int64_t time_of_day) override { log_.time_of_day = time_of_day; }
  void record(const dos::InputEntry& entry) override { log_.entries.push_back(entry); }
  dos::InputLog take() { return std::move(log_); }
  bool write() {
    if (!path_) return true;
    try {
      size_ = write_text_file(*path_, dos::input_log_text(log_));
      written_ = true;
      return true;
    } catch (const OutputError& e) {
      core::report(std::string("keys record: ") + e.what());
      return false;
    }
  }
  void tell_written() const {
    if (written_) say_written(*path_, size_);
  }

 private:
  std::optional<std::filesystem::path> path_;
  dos::InputLog log_;
  std::uintmax_t size_ = 0;
  bool written_ = false;
};

// While a run goes to its start unseen: the last picture before each mode change, which a
// run that ends in text mode before its start shows as its end.
class EndKeeper final : public vga::ModeListener {
 public:
  void before_mode_change() override {
    const vga::FrameView frame = vga::adapter().frame();
    if (!frame.graphics || core::clock().reached_start()) return;
    pixels_.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) *
                                                    static_cast<size_t>(frame.height));
    last_ = frame;
    last_.pixels = pixels_.data();
  }
  // The screen as the run left it, or its last picture where that is text mode.
  vga::FrameView end() const {
    const vga::FrameView now = vga::adapter().frame();
    return now.graphics ? now : last_;
  }

 private:
  std::vector<uint8_t> pixels_;
  vga::FrameView last_;
};

State::State() = default;
State::~State() = default;

State& state() {
  static State s;
  return s;
}

}  // namespace detail

bool start(const core::Settings& settings, std::string_view program) {
  reset_screen();
  detail::State& s = detail::state();
  if (settings.screenshot) {
    const bool to_stdout = *settings.screenshot == core::kStandardOutput;
    // Written only as graphics close: a folder that takes no file is said now, not then.
    try {
      if (!to_stdout) check_target(*settings.screenshot);
    } catch (const OutputError& e) {
      core::report(std::string("screenshot: ") + e.what());
      s.started_ok = false;
      return false;
    }
    // Standard output holds the picture alone: what the program writes goes to stderr.
    if (to_stdout) {
      const core::Streams streams = core::streams();
      s.streams_before = streams;
      core::set_streams({streams.in, streams.err, streams.err});
    }
    s.screenshots = std::make_unique<detail::Screenshots>(*settings.screenshot, settings.capture);
    vga::adapter().add_mode_listener(s.screenshots.get());
  }
#ifdef __EMSCRIPTEN__
  s.input_recorder = make_page_recorder();
#else
  if (settings.keys_record) {
    try {
      check_target(*settings.keys_record);
    } catch (const OutputError& e) {
      core::report(std::string("keys record: ") + e.what());
      s.started_ok = false;
      return false;
    }
  }
  auto file = std::make_unique<detail::KeysFile>(settings.keys_record);
  s.keys_file = file.get();
  s.input_recorder = std::move(file);
#endif
  if (s.input_recorder) {
    s.input_recorder->began(core::time_of_day_ns());
    dos::set_input_recorder(s.input_recorder.get());
  }
  if (settings.start_ns && *settings.start_ns > 0) {
    s.end_keeper = std::make_unique<detail::EndKeeper>();
    vga::adapter().add_mode_listener(s.end_keeper.get());
  }
  try {
    if (settings.display == core::Display::window)
      s.presenters.push_back(make_window(program, settings));
    if (settings.record) s.presenters.push_back(make_recorder(*settings.record));
  } catch (const OutputError& e) {
    core::report(e.what());
    s.started_ok = false;
  }
  for (auto& p : s.presenters) core::clock().add_listener(p.get());
  return s.started_ok;
}

bool finish() {
  detail::State& s = detail::state();
  bool ok = s.started_ok;
  if (!core::clock().reached_start()) {
    const vga::FrameView end = s.end_keeper ? s.end_keeper->end() : vga::adapter().frame();
    if (end.graphics)
      for (auto& p : s.presenters) p->show_end(end);
  }
  if (s.keys_file) ok = s.keys_file->write() && ok;
  if (s.screenshots) {
    if (vga::adapter().graphics()) s.screenshots->take();
    s.screenshots->send();
    ok = ok && s.screenshots->ok();
  }
  for (auto& p : s.presenters) ok = p->finish() && ok;
  // Once a recording's progress line is gone.
  if (s.screenshots) s.screenshots->tell_written();
  if (s.keys_file) {
    s.keys_file->tell_written();
    s.last_input = s.keys_file->take();
  }
  reset_screen();
  return ok;
}

void reset_screen() {
  detail::State& s = detail::state();
  for (auto& p : s.presenters) core::clock().remove_listener(p.get());
  s.presenters.clear();
  if (s.screenshots) vga::adapter().remove_mode_listener(s.screenshots.get());
  s.screenshots.reset();
  if (s.input_recorder) dos::set_input_recorder(nullptr);
  s.input_recorder.reset();
  s.keys_file = nullptr;
  if (s.end_keeper) vga::adapter().remove_mode_listener(s.end_keeper.get());
  s.end_keeper.reset();
  if (s.streams_before) core::set_streams(*s.streams_before);
  s.streams_before.reset();
  s.started_ok = true;
}

}  // namespace platform::screen
