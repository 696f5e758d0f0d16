// VGADEMO_RECORD=*.mp4, *.webm or *.mkv: every refresh, at the refresh rate, through ffmpeg.
//
// The frames are made here (frame_encoders.cpp) and handed to an ffmpeg child that only
// encodes them (ffmpeg_arguments.cpp, ffmpeg_child.cpp), by a thread of their own a few
// frames behind (frame_sender.cpp). The child writes the temporary file of the output
// writer through the descriptor it inherits, never by a name another user could swap; it
// is renamed once ffmpeg has finished well. ffmpeg's exit status, its stderr and the
// file's size say whether it did. No wait on ffmpeg outlasts a second stop signal or
// kStuckAfter without progress or work (a slow ffmpeg is waited for): it is ended then,
// and nothing is kept.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "platform/screen/capture/ffmpeg.h"
#include "platform/screen/capture/output_file.h"
#include "platform/screen/capture/recording.h"

namespace platform::screen {

namespace {

class FfmpegWriter final : public Recording {
 public:
  FfmpegWriter(const std::filesystem::path& path, const std::string& container)
      : Recording(path, 0), out_(path), archive_(container == "mkv"), bmp_(path) {
    const auto ffmpeg = ffmpeg::find_on_path("ffmpeg");
    if (ffmpeg.empty())
      throw OutputError("recording " + shown(path) +
                        " needs ffmpeg, which is not installed (no ffmpeg on PATH)");
    child_.emplace(ffmpeg::arguments(ffmpeg, container, ffmpeg::kOutputUrl), out_.descriptor());
    try {
      sender_.emplace(*child_);
    } catch (const std::system_error& e) {
      // No thread to be had (a process limit): ffmpeg goes, and the file with it.
      abandon();
      throw OutputError("cannot start the recording of " + shown(path) + ": " +
                        std::strerror(e.code().value() != 0 ? e.code().value() : EAGAIN));
    }
  }

  ~FfmpegWriter() override { abandon(); }

 protected:
  void add(const Frame& p) override {
    std::vector<uint8_t>* frame = free_frame();
    if (frame && make_frame(p, *frame)) sender_->queue_frame();
  }

  void add_last(const Frame& p) override {
    std::vector<uint8_t>* frame = free_frame();
    if (!frame || !make_frame(p, *frame)) return;
    const std::vector<uint8_t>* last = sender_->last_frame();
    if (!last || *frame != *last) sender_->queue_frame();
  }

  void close(bool empty) override {
    sender_->stop();
    if (const int err = sender_->error(); err != 0) stopped(err);
    const int status = child_->finish();
    if (status < 0) {
      out_.abandon();
      throw OutputError(child_->stuck() + " before it finished " + shown(path()) +
                        ", which is not kept");
    }
    if (empty) {
      out_.abandon();
      return;
    }
    if (status != 0 || !child_->last_error_line().empty()) {
      out_.abandon();
      throw OutputError("ffmpeg could not write " + shown(path()) + ": " + child_->why(status));
    }
    struct stat st {};
    if (::fstat(out_.descriptor(), &st) == 0 && st.st_size == 0) {
      out_.abandon();
      throw OutputError("ffmpeg ended well but wrote nothing to " + shown(path()) +
                        ", which is not kept");
    }
    out_.commit();
    committed(out_.size());
    if (!bmp_.ended().empty()) throw OutputError(bmp_.ended());
  }

  void abandon() override {
    if (sender_) {
      sender_->drop();
      sender_->stop();
    }
    if (child_) child_->end();
    out_.abandon();
  }

  uint64_t frames() const override { return sender_ ? sender_->made() : 0; }

 private:
  bool make_frame(const Frame& p, std::vector<uint8_t>& frame) {
    if (archive_) return bmp_.make(p, frame);
    yuv_.make(p, frame);
    return true;
  }

  // The buffer the next frame is made in, once the sender is done with it; nullptr when
  // a stop was asked for meanwhile (the frame is not needed). Throws when sending has
  // failed.
  std::vector<uint8_t>* free_frame() {
    std::vector<uint8_t>* frame = sender_->free_frame();
    if (!frame && sender_->error() != 0) stopped(sender_->error());
    return frame;
  }

  // ffmpeg took no more frames: it has failed, and says why on stderr; or it was given
  // up on.
  [[noreturn]] void stopped(int err) {
    sender_->stop();
    if (err == ETIMEDOUT || err == ECANCELED) {
      child_->read_errors();
      child_->kill_group();
      out_.abandon();
      throw OutputError((err == ETIMEDOUT ? "ffmpeg took no frames for " +
                                                std::to_string(ffmpeg::kStuckAfter.count()) + " s"
                                          : std::string("a second stop signal ended ffmpeg")) +
                        ", so " + shown(path()) + " is not kept");
    }
    const int status = child_->finish();
    const std::string why = status < 0 ? child_->stuck() : child_->last_error_line();
    throw OutputError("ffmpeg stopped taking frames for " + shown(path()) + ": " +
                      (why.empty() ? child_->why(status) + " (" + std::strerror(err) + ")" : why));
  }

  OutputFile out_;
  const bool archive_;  // mkv: the mode's own size, every pixel kept
  ffmpeg::YuvEncoder yuv_;
  ffmpeg::BmpEncoder bmp_;
  std::optional<ffmpeg::Child> child_;
  // Declared after the child, so it stops before the child goes.
  std::optional<ffmpeg::Sender> sender_;
};

}  // namespace

std::unique_ptr<Presenter> make_ffmpeg_writer(const std::filesystem::path& path,
                                              const std::string& container) {
  return std::make_unique<FfmpegWriter>(path, container);
}

}  // namespace platform::screen
