// Run as the first process of a PID namespace of its own, where the next PID can be
// chosen: ffmpeg's stand-in exits and is reaped, a stranger then takes its PID and leads
// a group of its own, and the child's end must leave the stranger alone. Says "spared"
// (0) or "killed" (1); anything else (2) means the probe could not set the scene.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/capture/ffmpeg.h"

namespace {

constexpr pid_t kChildPid = 300;

bool next_pid_is(pid_t pid) {
  std::FILE* f = std::fopen("/proc/sys/kernel/ns_last_pid", "w");
  if (!f) return false;
  const bool ok = std::fprintf(f, "%d", pid - 1) > 0;
  return std::fclose(f) == 0 && ok;
}

int scene_not_set(const char* why) {
  std::printf("the scene could not be set: %s\n", why);
  return 2;
}

}  // namespace

int main() {
  const int output = ::memfd_create("video", 0);
  if (output < 0 || !next_pid_is(kChildPid)) return scene_not_set("no PID can be chosen");
  std::optional<platform::screen::ffmpeg::Child> child;
  child.emplace(std::vector<std::string>{"/bin/sh", "-c", "exit 0"}, output);
  if (child->finish() != 0) return scene_not_set("the stand-in did not end well");

  int ready[2];
  if (::pipe(ready) != 0 || !next_pid_is(kChildPid)) return scene_not_set("no stranger");
  const pid_t stranger = ::fork();
  if (stranger == 0) {
    ::setpgid(0, 0);
    char go = 1;
    (void)!::write(ready[1], &go, 1);
    for (;;) ::pause();
  }
  char go = 0;
  if (::read(ready[0], &go, 1) != 1) return scene_not_set("the stranger never started");
  if (stranger != kChildPid) {
    ::kill(stranger, SIGKILL);
    return scene_not_set("the stranger did not take the stand-in's PID");
  }

  child.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  if (::waitpid(stranger, &status, WNOHANG) == stranger) {
    std::printf("killed\n");
    return 1;
  }
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, &status, 0);
  std::printf("spared\n");
  return 0;
}
