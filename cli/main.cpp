#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>

#include "cli/front_end.h"
#include "platform/core/core.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The programs sit beside the front end in the build tree, and in their private folder
// (libexec/vgademo) of a trusted install: found from this executable's own place only.
// Empty, with `why` and the exit code, when that cannot be known (no /proc: nothing is
// guessed) or cannot be trusted (another user could have put the program there).
struct ProgramPath {
  fs::path path;
  std::string why;
  int code = 0;
};
ProgramPath program_path(const std::string& name) {
  using platform::core::Home;
  const Home home = platform::core::home("bin");
  switch (home.kind) {
    case Home::Kind::build:
      return {home.dir / name, "", 0};
    case Home::Kind::install: {
      const fs::path path = home.prefix / platform::core::kInstallProgramDir / name;
      if (std::string why = platform::core::why_untrusted(home.prefix, path); !why.empty())
        return {{}, "will not run " + platform::core::printable(path.string()) + ": " + why, 64};
      return {path, "", 0};
    }
    case Home::Kind::unknown:
      return {{},
              "cannot find the programs: where this command lies is unknown (/proc/self/exe "
              "cannot be read; is /proc mounted?)",
              70};
    default:
      return {{}, "will not run " + name + ": this command " + home.why, 64};
  }
}

// argv and envp for exec, owning their strings.
struct Exec {
  explicit Exec(const cli::ProgramRun& run) : found(program_path(run.program)), path(found.path) {
    strings.push_back(run.program);
    strings.insert(strings.end(), run.args.begin(), run.args.end());
    const size_t argc = strings.size();
    for (const auto& [name, value] : run.env) strings.push_back(name + "=" + value);
    for (size_t i = 0; i < strings.size(); ++i) {
      (i < argc ? argv : envp).push_back(strings[i].data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
  int cannot_start(int error) const {
    if (path.empty()) {
      std::cerr << "vgademo: " << found.why << '\n';
      return found.code;
    }
    std::cerr << "vgademo: cannot start " << platform::core::printable(path.string()) << ": "
              << std::strerror(error) << '\n';
    return 70;
  }
  ProgramPath found;
  fs::path path;
  std::vector<std::string> strings;
  std::vector<char*> argv, envp;
};

// The program running now: a stop signal sent to the front end is passed on to it, which
// ends its run as Esc does (its outputs finished), and the demo then stops with its code.
volatile sig_atomic_t g_child = 0;
// A stop that came while no program ran: the demo starts none after it.
volatile sig_atomic_t g_stopped = 0;

void pass_on(int signal) {
  g_stopped = signal;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), signal);
}

class ProcessLauncher : public cli::Launcher {
 public:
  int run(const cli::ProgramRun& run) override {
    Exec e(run);
    static const bool passing_on = [] {
      struct sigaction on {};
      on.sa_handler = pass_on;
      sigemptyset(&on.sa_mask);
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One ignored by whoever started us (nohup) stays ignored, by the programs too.
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &on, nullptr);
      }
      return true;
    }();
    (void)passing_on;
    // Held back until the child is known, so none is lost in between; the child starts
    // with none held.
    sigset_t stops, before, none;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    if (g_stopped != 0 || e.path.empty()) {
      ::sigprocmask(SIG_SETMASK, &before, nullptr);
      posix_spawnattr_destroy(&attributes);
      if (e.path.empty()) return e.cannot_start(ENOENT);
      return 128 + g_stopped;
    }
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, e.path.c_str(), nullptr, &attributes, e.argv.data(), e.envp.data());
    posix_spawnattr_destroy(&attributes);
    if (error == 0) g_child = pid;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) return e.cannot_start(error);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = 0;
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    // Stopped as it ended: the demo ends here all the same.
    if (code == 0 && g_stopped != 0) return 128 + g_stopped;
    return code;
  }
  int become(const cli::ProgramRun& run) override {
    Exec e(run);
    std::cout.flush();
    if (e.path.empty()) return e.cannot_start(ENOENT);
    execve(e.path.c_str(), e.argv.data(), e.envp.data());
    return e.cannot_start(errno);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // As the programs do: a closed pipe is a failed write, never the end of the process.
  ::signal(SIGPIPE, SIG_IGN);
  try {
    cli::Environment env;
    for (char** e = environ; e && *e; ++e) {
      const std::string entry(*e);
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    ProcessLauncher launcher;
    // Programs built or installed beside the table's (a program of one's own) are run too.
    const ProgramPath programs = program_path("");
    return cli::front_end(std::vector<std::string>(argv + 1, argv + argc), env, launcher, std::cout,
                          std::cerr,
                          programs.path.empty()
                              ? std::vector<cli::FoundProgram>{}
                              : cli::found_programs(programs.path.parent_path()));
  } catch (const std::bad_alloc&) {
    // As the programs say it, wherever it struck.
    std::cerr << "vgademo: out of memory\n";
    return platform::core::kExitInternal;
  }
}
