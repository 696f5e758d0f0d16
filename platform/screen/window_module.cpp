// The SDL2 window lives in a module of its own (vgademo-window.so), loaded the first time
// a window opens, so a headless run maps none of SDL's libraries. The module is looked
// for beside the executable (the build tree's bin/, or the install's libexec/vgademo/); a test
// binary elsewhere in the build tree uses the build tree's. It takes everything else from
// the executable, which exports its symbols for it: one platform state, one of each type.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/screen/output_file.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/window.h"

// The module's one entry point; the caller owns what it returns.
extern "C" {
using MakeWindow = platform::screen::Presenter* (*)(std::string_view program,
                                                    const platform::core::Settings& settings);
}

namespace platform::screen {

// What the module takes from the executable that a program may not link otherwise (the
// scroller reads no key).
[[gnu::used]] void (*const kKeySourceForTheModule)(dos::KeySource*) = &dos::set_key_source;

void window::set_presented_hook(PresentedHook hook) {
  detail::state().presented_hook = std::move(hook);
}
void window::set_surface_only(bool on) {
  detail::state().surface_only = on;
}

namespace {

namespace fs = std::filesystem;

// The module, loaded once and kept: SDL is not made to be unloaded.
MakeWindow load_window(std::string& why) {
  static MakeWindow make = nullptr;
  static std::string failed;
  if (make || !failed.empty()) {
    why = failed;
    return make;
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
  } else if (!(make = reinterpret_cast<MakeWindow>(::dlsym(handle, "vgademo_make_window")))) {
    failed = "the window cannot open: " + shown(module) + " is not the window's module";
  }
  why = failed;
  return make;
}

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  std::string why;
  const MakeWindow make = load_window(why);
  if (!make) throw OutputError(why);
  return std::unique_ptr<Presenter>(make(program, settings));
}

}  // namespace platform::screen
