// The SDL2 window lives in a module of its own (vgademo-window.so), loaded the first time
// a window opens, so a headless run maps none of SDL's libraries. The module is looked
// for beside the executable (the build tree's bin/, or the install's libexec/vgademo/); a test
// binary elsewhere in the build tree uses the build tree's. It takes nothing from the
// executable: it is the SDL back end alone, handed what it needs through backend.h, and
// the live screen here does the rest.
#include <dlfcn.h>
#include <unistd.h>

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
  std::error_code ec;
  const fs::path exe_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  fs::path module = exe_dir / VGADEMO_WINDOW_MODULE;
  if (!fs::exists(module, ec)) {
    // Only an executable of the build tree may take the build tree's module.
    const auto inside = exe_dir.lexically_normal().lexically_relative(VGADEMO_BUILD_DIR);
    if (!inside.empty() && *inside.begin() != "..")
      module = fs::path(VGADEMO_BUILD_BIN_DIR) / VGADEMO_WINDOW_MODULE;
  }
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    failed = "the window cannot open: its module " + shown(module) + " does not load (" +
             (error ? error : "no reason given") + ")";
  } else if (!(open = reinterpret_cast<VgademoOpenWindow>(::dlsym(handle, "vgademo_open_window")))) {
    failed = "the window cannot open: " + shown(module) + " is not the window's module";
  }
  why = failed;
  return open;
}

void report_line(const std::string& line) {
  core::report(line);
}

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  std::string why;
  const VgademoOpenWindow open = load_window(why);
  if (!open) throw OutputError(why);
  live::WindowRequest request;
  request.title = std::string(program);
  request.first = vga::adapter().frame();
  request.vsync = settings.vsync;
  request.scale = settings.scale;
  request.look = settings.look;
  request.surface_only = detail::state().surface_only;
  request.report = &report_line;
  std::unique_ptr<live::Backend> backend(open(request, why));
  if (!backend) throw OutputError(why);
  return std::make_unique<live::LiveScreen>(std::move(backend), live::options_for(program, settings));
}

}  // namespace platform::screen
