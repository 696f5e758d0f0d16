// The SDL2 window lives in a module of its own (vgademo-window.so), loaded the first time
// a window opens, so a headless run maps none of SDL's libraries. The module is taken
// from the build tree's bin/ for an executable of the build tree (a test's too), or from
// beside the executable in a trusted install (libexec/vgademo/), and from nowhere else.
// It takes nothing from the executable: it is the SDL back end alone, handed what it
// needs through backend.h, and the live screen here does the rest.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/screen/capture/capture.h"
#include "platform/screen/live/live.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_state.h"

namespace platform::screen {

namespace {

namespace fs = std::filesystem;

// The module, loaded once and kept: SDL is not made to be unloaded.
VgademoOpenWindow load_window(std::string& why) {
  static VgademoOpenWindow open = nullptr;
  static std::string failed;
  if (open || !failed.empty()) {
    why = failed;
    return open;
  }
  // Native code is taken only from the build tree or a trusted install: nothing is
  // loaded from a folder where another user could have planted it.
  const core::Home home = core::home(core::kInstallProgramDir);
  fs::path module;
  std::string untrusted = home.why;
  if (home.kind == core::Home::Kind::build || home.kind == core::Home::Kind::build_tree) {
    module = fs::path(core::kBuildBinDir) / VGADEMO_WINDOW_MODULE;
  } else if (home.kind == core::Home::Kind::install) {
    module = home.dir / VGADEMO_WINDOW_MODULE;
    untrusted = core::why_untrusted(home.prefix, module);
  }
  if (!untrusted.empty()) {
    failed = std::string("the window cannot open: its module ") + VGADEMO_WINDOW_MODULE +
             " is not loaded from where this program lies (" + untrusted +
             "); run it headless (VGADEMO_DISPLAY=headless)";
    why = failed;
    return open;
  }
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    failed = "the window cannot open: its module " + shown(module) + " does not load (" +
             (error ? error : "no reason given") + ")";
  } else if (!(open =
                   reinterpret_cast<VgademoOpenWindow>(::dlsym(handle, "vgademo_open_window")))) {
    failed = "the window cannot open: " + shown(module) + " is not the window's module";
  }
  why = failed;
  return open;
}

void report_line(const std::string& line) {
  core::report(line);
}

}  // namespace

// What a run that cannot have its window can do instead.
constexpr std::string_view kWithoutAWindow =
    " (--headless, or VGADEMO_DISPLAY=headless, runs without one)";

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  std::string why;
  const VgademoOpenWindow open = load_window(why);
  if (!open) throw OutputError(why + std::string(kWithoutAWindow));
  live::WindowRequest request;
  request.title = std::string(program);
  request.first = vga::adapter().frame();
  request.vsync = settings.vsync;
  request.scale = settings.scale;
  request.look = settings.look;
  request.surface_only = detail::state().surface_only;
  request.report = &report_line;
  for (const core::NamedDisplay& d : core::named_displays(std::getenv))
    request.displays.push_back({d.driver, d.where});
  std::unique_ptr<live::Backend> backend(open(request, why));
  if (!backend) throw OutputError(why + std::string(kWithoutAWindow));
  return std::make_unique<live::LiveScreen>(std::move(backend),
                                            live::options_for(program, settings));
}

}  // namespace platform::screen
