// The process vgademo runs in: its standard descriptors and the signals it takes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/core.h"

namespace platform::core {

namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_stop_requests = 0;

void on_stop_signal(int signal) {
  g_stop_signal = signal;
  if (g_stop_requests < 1000) g_stop_requests = g_stop_requests + 1;
}

bool g_closed_at_start[3] = {};

}  // namespace

bool closed_at_start(int fd) {
  return fd >= 0 && fd <= 2 && g_closed_at_start[fd];
}

void guard_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    g_closed_at_start[fd] = true;
    // The lowest free descriptor: this one.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  // Not restarted, so a wait for console input ends too; the run notices at its next
  // refresh, or where that input ended.
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  stop.sa_flags = 0;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One ignored by whoever started us (nohup, a background job) stays ignored.
    struct sigaction was {};
    if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &stop, nullptr);
  }
}

int stop_signal() {
  return g_stop_signal;
}

int stop_requests() {
  return g_stop_requests;
}

void request_stop(int signal) {
  g_stop_signal = signal;
  g_stop_requests = signal == 0 ? 0 : g_stop_requests + 1;
}

}  // namespace platform::core
