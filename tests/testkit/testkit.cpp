/*
 * Gives tests a controlled surrounding: console streams they can read back, a freshly reset
 * machine, child processes with a known environment, and a private X server. A launch turns into a
 * forked child whose standard streams are files in a temporary folder; finish() reaps it and
 * collects those files into a result, on which the screenshot and bash completion helpers build.
 * The platform's streams, graphics tracer and drive walk, and the process environment, are shared
 * state, so the objects that change them undo it when they go, and nested ones must go in reverse
 * order.
 */
#include "tests/testkit/testkit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"

// Passed on to Xvfb, which therefore inherits this whole environment, unlike the programs started
// by RunningProgram.
extern char** environ;

namespace testkit {

namespace fs = std::filesystem;

CapturedConsole::CapturedConsole(const std::string& input) : in_(input) {
  // The streams in force are kept before they are replaced, so a capture made inside another one
  // hands the console back to the outer one, not to the process's own streams.
  saved_ = platform::core::streams();
  platform::core::set_streams({&in_, &out_, &err_});
}

CapturedConsole::~CapturedConsole() {
  platform::core::set_streams(saved_);
}

Machine::Machine(const std::vector<std::string>& files, platform::core::AdapterKind adapter,
                 const std::string& input)
    : console(input) {
  for (const auto& f : files) drive.copy_from_disk(f);
  settings = headless_settings(drive.path());
  // Has to be set before the reset below, which is what hands the settings to the platform.
  settings.adapter = adapter;
  platform::reset(settings);
}

Machine::~Machine() {
  // The tracer is a bare pointer, often to a local of the test, so it must not stay set for the
  // next test.
  platform::graph::set_tracer(nullptr);
}

void for_each_drive_walk(const std::function<void()>& body) {
  using platform::dos::DriveWalk;
  for (const DriveWalk walk : {DriveWalk::kernel, DriveWalk::by_hand}) {
    SCOPED_TRACE(walk == DriveWalk::kernel ? "the kernel's walk" : "the walk by hand");
    platform::dos::set_drive_walk(walk);
    // A fatal assertion in the body returns from the body alone, so the second walk still runs and
    // the kernel's is still put back.
    body();
  }
  platform::dos::set_drive_walk(DriveWalk::kernel);
}

bool is_open_on(int fd, const fs::path& path) {
  struct stat a {
  }, b{};
  // Device and inode together identify a file. Because of lstat, a symbolic link at the path
  // counts as itself and does not match a descriptor open on its target.
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

fs::path bin_dir() {
  return fs::path(VGADEMO_BINARY_DIR) / "bin";
}

RunningProgram::RunningProgram(const Launch& launch) {
  // Later writes win: the headless default, then what is kept from this process, then the launch's
  // own variables. A launch can thus override any of them, and the map leaves one entry per name.
  std::map<std::string, std::string> vars{{"VGADEMO_DISPLAY", "headless"}};
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) vars[keep] = v;
  for (const auto& [k, v] : launch.env) vars[k] = v;
  std::vector<std::string> strings;
  for (const auto& [k, v] : vars) strings.push_back(k + "=" + v);
  // Pointers are taken only once the strings are all in place; a later push_back could move them
  // and leave envp dangling. The same goes for args and argv below.
  std::vector<char*> envp;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string exe = launch.program;
  if (!fs::path(exe).is_absolute()) exe = (bin_dir() / exe).string();
  std::vector<std::string> args{exe};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Files rather than pipes carry the streams, so a program that writes a lot never blocks on a
  // full pipe and nothing has to drain it while it runs.
  const std::string in = io_.write("stdin", launch.input).string();
  const std::string out = (io_.path() / "stdout").string();
  const std::string err = (io_.path() / "stderr").string();
  const std::string cwd = launch.cwd.string();
  // The child's errno comes back through this when it cannot start the program.
  int report[2];
  // Close-on-exec is what signals success: a started program drops the write end and the parent
  // reads end of file, while a failed start sends an errno first.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot start " << exe << ": no pipe";
    return;
  }

  // Taken before the fork, so both the reported time and a deadline include the start itself.
  started_ = std::chrono::steady_clock::now();
  // Between fork and exec only calls that are safe there: everything was made above.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(report[0]);
    const int fd_in = ::open(in.c_str(), O_RDONLY);
    const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ready = fd_in >= 0 && fd_out >= 0 && fd_err >= 0 && ::dup2(fd_in, 0) >= 0 &&
                 ::dup2(fd_out, 1) >= 0 && ::dup2(fd_err, 2) >= 0 &&
                 (cwd.empty() || ::chdir(cwd.c_str()) == 0);
    if (ready && launch.file_size_limit) {
      // Soft and hard limits are set alike, so an ordinary program cannot raise its own again.
      // Limits survive the exec.
      const rlimit limit{static_cast<rlim_t>(*launch.file_size_limit),
                         static_cast<rlim_t>(*launch.file_size_limit)};
      ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (ready && launch.memory_limit) {
      const rlimit limit{static_cast<rlim_t>(*launch.memory_limit),
                         static_cast<rlim_t>(*launch.memory_limit)};
      ready = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    if (ready && launch.stderr_to_closed_pipe) {
      int p[2];
      // Once both original ends are closed, descriptor 2 is the write end of a pipe with no
      // reader.
      ready = ::pipe(p) == 0 && ::dup2(p[1], 2) >= 0;
      if (ready) {
        ::close(p[0]);
        ::close(p[1]);
      }
    }
    // The new group's number equals the child's pid, which is why signal() can address it as
    // -pid_. The constructor returns only after the exec, so the group exists by then.
    if (ready && launch.own_process_group) ready = ::setpgid(0, 0) == 0;
    // Comes after the dup2 calls, which would open 0, 1 and 2 again.
    for (const int fd : launch.closed_fds) ::close(fd);
    // As a terminal starts it, whatever this process was started with.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    // Returns only on failure; the lines after it then report errno and leave through _exit, so
    // the forked copy runs none of the test process's exit handlers.
    if (ready) ::execve(exe.c_str(), argv.data(), envp.data());
    const int why = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &why, sizeof why);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid_ < 0) {
    ::close(report[0]);
    ADD_FAILURE() << "cannot fork for " << exe;
    return;
  }
  int why = 0;
  ssize_t n;
  // Blocks until the exec succeeds or the child gives up. In the second case pid_ stays set, and
  // finish() reaps the child with exit code 127.
  while ((n = ::read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n > 0) ADD_FAILURE() << "cannot start " << exe << ": " << std::strerror(why);
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void RunningProgram::signal(int signal, bool to_group) const {
  // The guard matters: with pid_ at -1, kill would address every process this user may signal.
  // After finish() the call does nothing, so a reused pid is not hit either.
  if (pid_ > 0) ::kill(to_group ? -pid_ : pid_, signal);
}

RunResult RunningProgram::finish(std::optional<std::chrono::seconds> deadline) {
  RunResult r;
  // With no child, or on a second call, the result keeps its defaults, exit code -1 among them.
  if (pid_ <= 0) return r;
  int status = 0;
  if (!deadline) {
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    // Counted from the start of the program, not from this call, so time spent before finish()
    // uses up the deadline.
    const auto until = started_ + *deadline;
    // WNOHANG gives 0 while the child still runs, so this polls every 5 ms.
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
      if (std::chrono::steady_clock::now() >= until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        r.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_ = -1;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Follows the shell's convention: a program ended by SIGKILL (9) gives 137, one ended by SIGSEGV
  // (11) gives 139.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(io_.path() / "stdout");
  r.err = read_file(io_.path() / "stderr");
  return r;
}

RunResult run_program(const Launch& launch, std::optional<std::chrono::seconds> deadline) {
  return RunningProgram(launch).finish(deadline);
}

RunResult run_program(const std::string& program, const std::map<std::string, std::string>& env,
                      const std::string& input) {
  return run_program(Launch{.program = program, .env = env, .input = input});
}

RunResult bash_completion(const std::string& bash, const std::filesystem::path& script,
                          const std::vector<std::string>& words, const std::filesystem::path& cwd) {
  // The argument after the program text becomes $0, so the script is $1, the folder $2 and the
  // words start at $3. For the words "vgademo" and "--he", COMP_CWORD is 1 and the function gets
  // "--he" as current and "vgademo" as previous word. The count check keeps printf from printing a
  // quoted empty string when there are no replies, and the final exit 0 hides that check's status;
  // 9 means the script or folder failed.
  const std::string program =
      "source \"$1\" || exit 9\n"
      "cd \"$2\" || exit 9\n"
      "COMP_WORDS=(\"${@:3}\")\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_vgademo vgademo \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "((${#COMPREPLY[@]})) && printf '%q\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n"
      "exit 0\n";
  std::vector<std::string> args{"-c", program, "bash", script.string(), cwd.string()};
  args.insert(args.end(), words.begin(), words.end());
  return run_program({.program = bash, .args = args}, std::chrono::seconds(60));
}

namespace {

// libpng reports errors by longjmp: everything that outlives the jump is the caller's.
bool read_png_into(FILE* f, Png& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below comes back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bit_depth = png_get_bit_depth(png, info);
  out.color_type = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int n = 0;
  if (png_get_PLTE(png, info, &plte, &n))
    for (int i = 0; i < n; ++i) out.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
  png_uint_32 px = 0, py = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &px, &py, &unit)) {
    out.has_phys = true;
    out.phys_x = px;
    out.phys_y = py;
  }
  const bool palette8 = out.bit_depth == 8 && out.color_type == PNG_COLOR_TYPE_PALETTE;
  if (palette8) {
    // At 8 bits a pixel is one byte, so rows lie end to end and pixel (x, y) is at y * width + x.
    out.indices.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
      png_read_row(png, out.indices.data() + static_cast<size_t>(y) * out.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return palette8;
}

}  // namespace

Png read_png(const fs::path& path) {
  Png out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ADD_FAILURE() << "no PNG at " << path;
    return out;
  }
  const bool ok = read_png_into(f, out);
  std::fclose(f);
  if (!ok) {
    ADD_FAILURE() << path << " is not a readable 8-bit palette PNG";
    // A fresh Png, since the failed read may already have filled in the size or palette.
    return Png{};
  }
  return out;
}

ScreenshotRun run_with_screenshot(Launch launch) {
  const TempDir out;
  const fs::path shot = out.path() / "shot.png";
  launch.env["VGADEMO_SCREENSHOT"] = shot.string();
  ScreenshotRun r;
  r.run = run_program(launch);
  // A run without a screenshot is a valid outcome here; calling read_png regardless would fail the
  // test.
  if (fs::exists(shot)) {
    r.file = read_file(shot);
    r.png = read_png(shot);
  }
  return r;
}

ScreenshotRun run_with_screenshot(const std::string& program,
                                  const std::map<std::string, std::string>& env) {
  return run_with_screenshot(Launch{.program = program, .env = env});
}

::testing::AssertionResult ends_in_run_error(int code, const std::string& place,
                                             const std::function<void()>& body) {
  auto* const err = dynamic_cast<std::ostringstream*>(platform::core::streams().err);
  if (!err) return ::testing::AssertionFailure() << "the error stream is not captured";
  // Only what the body adds is compared, so earlier error output does not matter.
  const std::size_t before = err->str().size();
  const int got = exit_code_of(body);
  const std::string wrote = err->str().substr(before);
  char digits[4];
  // Pads to three digits: code 5 becomes "005". The buffer holds just those and the terminator.
  std::snprintf(digits, sizeof digits, "%03d", code);
  const std::string want = std::string("Runtime error ") + digits + " at " + place + ".\n";
  if (got == code && wrote == want) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (got != code) failure << (got < 0 ? "it did not end" : "it ended with " + std::to_string(got));
  if (got != code && wrote != want) failure << "; ";
  if (wrote != want) failure << "it wrote \"" << wrote << "\"";
  return failure << " (want " << code << " and \"" << want << "\")";
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  // Plain pipe, without close-on-exec, because Xvfb must inherit the write end under the number
  // passed to it.
  if (::pipe(fds) != 0) {
    why_ = std::string("no pipe for Xvfb: ") + std::strerror(errno);
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string displayfd = std::to_string(fds[1]);
  // It picks a free display number itself and writes it to displayfd once it is ready.
  std::vector<std::string> args{"Xvfb",    "-displayfd", displayfd, "-screen", "0",
                                screen,    "-nolisten",  "tcp",     "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (error != 0) {
    ::close(fds[0]);
    pid_ = -1;
    why_ = std::string("Xvfb does not start: ") + std::strerror(error);
    return;
  }
  std::string number;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to ten seconds for each character. As the parent has closed its write end, an Xvfb
    // that dies shows up as end of file instead of a full wait.
    if (::poll(&p, 1, 10000) <= 0) break;
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    // pid_ stays set, so the destructor still stops the server; saved_ is empty, so the
    // environment is left alone.
    why_ = "Xvfb started but named no display";
    return;
  }
  name_ = ":" + number;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}) {
    const char* was = std::getenv(variable);
    // An unset variable is recorded as nullopt, apart from one set to an empty string, so the
    // destructor can restore either state exactly.
    saved_[variable] = was ? std::optional<std::string>(was) : std::nullopt;
  }
  ::setenv("DISPLAY", name_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("XAUTHORITY");
}

VirtualDisplay::~VirtualDisplay() {
  for (const auto& [variable, value] : saved_) {
    if (value)
      ::setenv(variable.c_str(), value->c_str(), 1);
    else
      ::unsetenv(variable.c_str());
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace testkit
