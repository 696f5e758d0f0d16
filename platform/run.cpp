#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

#ifndef VGADEMO_DISK_DIR
#error "VGADEMO_DISK_DIR must name the bundled drive C:"
#endif

namespace platform {

std::string why_no_window() {
#if defined(__EMSCRIPTEN__)
  return "";  // the page's canvas is the window
#elif VGADEMO_HAS_WINDOW
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (w && *w)) return "";
  return "no display is there: neither DISPLAY nor WAYLAND_DISPLAY is set";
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
  vga::adapter().reset(settings.adapter);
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

}  // namespace

int run_with(const core::Settings& settings, std::string_view name,
             const std::function<void()>& body) {
  try {
    reset(settings);
    if (!screen::start(settings, name)) {
      screen::reset_screen();
      return screen::kExitOutputFailed;
    }
    int code = core::kExitOk;
    try {
      body();
    } catch (const core::ProgramExit& e) {
      code = e.code;
    } catch (const std::bad_alloc&) {
      return out_of_memory();
    } catch (const std::exception& e) {
      core::report(std::string("internal error: ") + e.what());
      code = core::kExitInternal;
    }
    // A stop asked for after the last refresh still says how the run ended.
    if (const int signal = core::stop_signal(); signal != 0 && code == core::kExitOk)
      code = core::kExitSignalBase + signal;
    if (!screen::finish() && code == core::kExitOk) code = screen::kExitOutputFailed;
    core::streams().out->flush();
    return code;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

int run_program(std::string_view name, const std::function<void()>& body) {
  core::guard_process();
  core::Settings settings;
  try {
    settings = core::parse_settings([](const char* n) { return std::getenv(n); }, why_no_window(),
                                    VGADEMO_DISK_DIR);
  } catch (const core::SettingsError& e) {
    std::cerr << e.message << '\n';
    return core::kExitBadSetting;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
  const int code = run_with(settings, name, body);
#ifdef __EMSCRIPTEN__
  // A main that has waited (handing the thread back to the browser) returns to nobody:
  // only exit() brings its code to the page.
  std::exit(code);
#endif
  return code;
}

}  // namespace platform
