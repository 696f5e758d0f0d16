// The frames are made on the program's thread and sent by a thread of their own, a few
// frames behind, so ffmpeg never waits for the next one to be made.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "platform/screen/capture/ffmpeg.h"

namespace platform::screen::ffmpeg {

Sender::Sender(Child& child) : child_(child) {
  thread_ = std::thread([this] { run(); });
}

std::vector<uint8_t>* Sender::free_frame() {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return made_ - sent_ < kFramesAhead || error_; };
  // A stop asked for meanwhile ends the wait: the run is ending, and this frame is not
  // needed. The thread itself gives up on an ffmpeg that takes nothing.
  while (!sent_changed_.wait_for(lock, std::chrono::milliseconds(100), ready))
    if (core::stop_signal() != 0) return nullptr;
  if (error_ != 0) return nullptr;
  return &frames_[made_ % kFramesAhead];
}

void Sender::queue_frame() {
  {
    std::lock_guard lock(mutex_);
    ++made_;
  }
  made_changed_.notify_one();
}

const std::vector<uint8_t>* Sender::last_frame() const {
  return made_ == 0 ? nullptr : &frames_[(made_ - 1) % kFramesAhead];
}

int Sender::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

// Every frame made, in order, until told to stop with none left.
void Sender::run() {
  for (;;) {
    uint64_t next = 0;
    {
      std::unique_lock lock(mutex_);
      made_changed_.wait(lock, [this] { return sent_ < made_ || stopping_; });
      if (sent_ == made_ || dropping_) return;
      next = sent_;
    }
    int err = 0;
    try {
      err = send(frames_[next % kFramesAhead]);
    } catch (const std::bad_alloc&) {
      // Keeping ffmpeg's words took memory there was not: said as such by the program's
      // thread, not an end to the process from this one.
      err = ENOMEM;
    } catch (const std::system_error& e) {
      err = e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
    {
      std::lock_guard lock(mutex_);
      if (err != 0)
        error_ = err;
      else
        ++sent_;
    }
    sent_changed_.notify_all();
    if (err != 0) return;
  }
}

void Sender::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  made_changed_.notify_one();
  thread_.join();
}

// Sends one frame, reading ffmpeg's stderr as it comes so that neither waits on the
// other. The error that stopped it, or 0: ETIMEDOUT for an ffmpeg that took nothing,
// said nothing and did nothing for kStuckAfter, ECANCELED at a second stop signal.
int Sender::send(const std::vector<uint8_t>& frame) {
  const uint8_t* at = frame.data();
  size_t left = frame.size();
  auto progress_at = std::chrono::steady_clock::now();
  while (left > 0) {
    if (dropping_) return EPIPE;
    if (core::stop_requests() >= 2) return ECANCELED;
    if (std::chrono::steady_clock::now() - progress_at > kStuckAfter) {
      // Slow, not stuck: busy with the frames it has.
      if (!child_.working()) return ETIMEDOUT;
      progress_at = std::chrono::steady_clock::now();
    }
    const int errors = child_.errors();
    pollfd fds[2] = {{child_.input(), POLLOUT, 0}, {errors, POLLIN, 0}};
    // Woken now and then to see whether the frames are being dropped.
    const int ready = ::poll(fds, errors >= 0 ? 2 : 1, 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (fds[1].revents != 0 && child_.read_errors()) progress_at = std::chrono::steady_clock::now();
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::send(child_.input(), at, left, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno;
    }
    at += n;
    left -= static_cast<size_t>(n);
    progress_at = std::chrono::steady_clock::now();
  }
  return 0;
}

}  // namespace platform::screen::ffmpeg
