#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#if !defined(VGADEMO_DISK_DIR) || !defined(VGADEMO_INSTALLED_DISK) || !defined(VGADEMO_VERSION)
#error "the build names the source disk, the installed disk and the version"
#endif

extern char** environ;

namespace platform {

std::string why_no_window() {
#if defined(__EMSCRIPTEN__)
  return "";  // the page's canvas is the window
#elif VGADEMO_HAS_WINDOW
  return core::why_no_display(std::getenv);
#else
  return "this build has no window: it was configured with VGADEMO_WINDOW=OFF";
#endif
}

bool display_available() {
  return why_no_window().empty();
}

void reset(const core::Settings& settings) {
  screen::reset_screen();
  core::reset_core(settings);
  vga::reset_vga(settings.adapter);
  dos::reset_dos();
  graph::reset_graph();
}

namespace {

// Out of memory, wherever it struck: one line, every output's temporary file gone.
int out_of_memory() {
  screen::reset_screen();
  core::report("out of memory");
  return core::kExitInternal;
}

// A thread or a process that could not start (a process limit), wherever it struck: one
// line, every output's temporary file gone.
int cannot_start(const std::system_error& e) {
  screen::reset_screen();
  core::report(std::string("cannot start: ") + e.what());
  return core::kExitOutputFailed;
}

// VGADEMO_KEYS_PLAY's file, for the reads to take first. Nothing (having said why) when it
// cannot be read or is no record of keys.
std::optional<dos::InputLog> keys_to_play(const std::filesystem::path& path) {
  const std::string named = "VGADEMO_KEYS_PLAY: " + core::printable(path.string());
  std::ifstream file(path, std::ios::binary);
  std::string text;
  // In pieces, so a small file takes little memory (the page's module has little) and a
  // large one stops being read just past the largest a record may be.
  char piece[4096];
  while (file && text.size() <= dos::kLargestInputLog) {
    file.read(piece, sizeof piece);
    text.append(piece, static_cast<size_t>(file.gcount()));
  }
  if (!file && !file.eof()) {
    core::report(named + ": cannot read it: " + std::strerror(errno));
    return std::nullopt;
  }
  try {
    return dos::parse_input_log(text);
  } catch (const dos::InputLogError& e) {
    core::report(named + (e.line > 0 ? " line " + std::to_string(e.line) : std::string()) + ": " +
                 e.why);
    return std::nullopt;
  }
}

}  // namespace

namespace {

int run_given(const core::Settings& settings, std::string_view name,
              const std::function<void()>& body, std::optional<dos::InputLog> given) {
  try {
    std::optional<dos::InputLog> played = std::move(given);
    core::Settings run_settings = settings;
    if (settings.keys_play && !played) {
      played = keys_to_play(*settings.keys_play);
      if (!played) return core::kExitBadSetting;
    }
    if (played) {
      // The run the keys were given to began at this time, which seeded its random numbers.
      if (!run_settings.time_of_day_ns) run_settings.time_of_day_ns = played->time_of_day;
    }
    reset(run_settings);
    if (played)
      dos::set_input_playback(std::move(played->entries),
                              settings.keys_play ? core::printable(settings.keys_play->string())
                                                 : "the run's own input");
    if (!screen::start(run_settings, name)) {
      screen::reset_screen();
      return core::kExitOutputFailed;
    }
    int code = core::kExitOk;
    try {
      body();
    } catch (const core::ProgramExit& e) {
      code = e.code;
    } catch (const std::bad_alloc&) {
      return out_of_memory();
    } catch (const std::system_error& e) {
      return cannot_start(e);
    } catch (const std::exception& e) {
      core::report(std::string("internal error: ") + e.what());
      code = core::kExitInternal;
    }
    const bool finished = screen::finish();
    if (const core::Clock& c = core::clock(); !c.reached_start() && code == core::kExitOk)
      core::report("the run ended at " + core::seconds_text(c.now()) + ", before its start at " +
                   core::seconds_text(c.start()) + ": what is shown is its end");
    if (!finished && code == core::kExitOk) code = core::kExitOutputFailed;
    // A stop asked for after the last refresh, or while the outputs were finished, still
    // says how the run ended.
    if (const int signal = core::stop_signal(); signal != 0 && code == core::kExitOk)
      code = core::kExitSignalBase + signal;
    core::streams().out->flush();
    return code;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  } catch (const std::system_error& e) {
    return cannot_start(e);
  }
}

}  // namespace

int run_with(const core::Settings& settings, std::string_view name,
             const std::function<void()>& body) {
  return run_given(settings, name, body, std::nullopt);
}

int run_seeking(core::Settings settings, std::string_view name, const std::function<void()>& body) {
  int code = run_with(settings, name, body);
  while (code == core::kExitSeek) {
    const auto to = screen::take_seek();
    if (!to) return core::kExitInternal;
    settings.start_ns = *to;
    code = run_given(settings, name, body, screen::last_input());
  }
  return code;
}

std::filesystem::path bundled_drive(std::string* looked) {
  namespace fs = std::filesystem;
#ifdef __EMSCRIPTEN__
  // The page preloads the drive at a fixed place of its in-memory file system.
  (void)looked;
  return VGADEMO_DISK_DIR;
#endif
  const core::Home home = core::home(core::kInstallProgramDir);
  fs::path candidate;
  std::string why = home.why;
  // Only a program in the build tree may use the source tree's disk: a copy elsewhere
  // must not depend on a source tree that may be gone. A program copied or linked
  // anywhere but an install must not take a drive that someone else can plant beside it.
  if (home.kind == core::Home::Kind::build) {
    candidate = VGADEMO_DISK_DIR;
  } else if (home.kind == core::Home::Kind::install) {
    candidate = (home.dir / VGADEMO_INSTALLED_DISK).lexically_normal();
    why = core::why_untrusted(home.prefix, candidate);
    if (!why.empty()) why = "its install cannot be trusted: " + why;
  } else if (home.kind == core::Home::Kind::build_tree) {
    why = core::printable(home.dir.string()) + " is not the build tree's bin folder";
  }
  if (!candidate.empty() && why.empty()) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return candidate;
    why = "looked for " + core::printable(candidate.string());
  }
  if (looked) *looked = why;
  return {};
}

namespace {

// --help and --version answered, anything else refused: the exit code, or nullopt to run.
std::optional<int> answer_arguments(const ProgramInfo& program, int argc, const char* const* argv) {
  if (argc <= 1) return std::nullopt;
  const std::string_view arg = argv[1];
  const std::string name(program.name);
  if (argc == 2 && (arg == "--help" || arg == "-h")) {
    std::cout << name << ": " << program.summary << ".\n"
              << "It takes no arguments: run it as `vgademo " << name << " [options]`, or set\n"
              << "the VGADEMO_* environment variables (vgademo --help, man vgademo).\n"
              << keys_help();
    return core::kExitOk;
  }
  if (argc == 2 && arg == "--version") {
    std::cout << name << " (vgademo) " << VGADEMO_VERSION << '\n';
    return core::kExitOk;
  }
  core::report(name + " takes no arguments, not '" + core::printable(arg) + "' (try `vgademo " +
               name + " --help`)");
  return core::kExitBadSetting;
}

// The front end's private first argument in `vgademo demo`: which of its programs this
// is, from 1; 0 when there is none (and it is then taken off argv).
int demo_place(int& argc, const char* const*& argv) {
  constexpr std::string_view kDemo = "--front-end-demo=";
  if (argc < 2) return 0;
  const std::string_view arg = argv[1];
  if (!arg.starts_with(kDemo)) return 0;
  const std::string_view digits = arg.substr(kDemo.size());
  if (digits.empty() || digits.size() > 3 || digits.front() == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  --argc;
  ++argv;
  return std::stoi(std::string(digits));
}

}  // namespace

namespace {

int run_program_here(const ProgramInfo& program, int argc, const char* const* argv,
                     const std::function<void()>& body) {
  const int place = demo_place(argc, argv);
  screen::set_demo_place(place);
  if (const auto answered = answer_arguments(program, argc, argv)) return *answered;

  std::vector<std::string> variables;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    variables.emplace_back(entry.substr(0, entry.find('=')));
  }
  for (const auto& m : core::misspelt_settings(variables)) core::report(m.warning);

  std::string looked;
  const auto drive = bundled_drive(&looked);
  core::Settings settings;
  try {
    settings =
        core::parse_settings([](const char* n) { return std::getenv(n); }, why_no_window(), drive);
  } catch (const core::SettingsError& e) {
#ifdef __EMSCRIPTEN__
    // The page's settings come from its address: each is named as it is there.
    core::report(e.worded([](core::SettingId id) {
      const auto& row = core::setting_info(id);
      return std::string(row.query.empty() ? row.variable : row.query);
    }));
#else
    core::report(e.message);
#endif
    return core::kExitBadSetting;
  }
  if (settings.drive_c.empty()) {
    core::report("no drive C: for " + std::string(program.name) + " (" + looked +
                 "); set VGADEMO_DRIVE_C to a directory that holds its files");
    return core::kExitBadSetting;
  }
  const auto started = std::chrono::steady_clock::now();
  const int code = run_seeking(settings, program.name, body);
  // Over SSH a run shows nothing and is over in milliseconds: say so, where someone reads.
  if (code == core::kExitOk && settings.display == core::Display::headless &&
      !settings.screenshot && !settings.record && place == 0 && core::errors_to_terminal()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    const std::string why = why_no_window().empty() ? "headless as asked" : "no display";
    core::report(std::string(program.name) + " ran headless in " + std::to_string(ms) +
                 " ms: " + why + ", nothing kept (give --screenshot or --record)");
  }
  return code;
}

}  // namespace

int run_program(const ProgramInfo& program, int argc, const char* const* argv,
                const std::function<void()>& body) {
  core::guard_process();
  int code = core::kExitInternal;
  try {
    code = run_program_here(program, argc, argv, body);
  } catch (const std::bad_alloc&) {
    // Before the run too: the environment read, a misspelt setting's warning.
    code = out_of_memory();
  }
#ifdef __EMSCRIPTEN__
  // The page's timeline takes the moment the run ended at as its length.
  EM_ASM(
      {
        if (Module.page && Module.page.end) Module.page.end($0);
      },
      static_cast<double>(core::clock().now()) / core::kSecond);
  // A main that has waited (handing the thread back to the browser) returns to nobody:
  // only exit() brings its code to the page.
  std::exit(code);
#endif
  return code;
}

}  // namespace platform
