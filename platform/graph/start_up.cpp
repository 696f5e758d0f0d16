// Detection, driver installation, graphics start and close, the error state.
//
// Driver numbers: 1 to 4 are the drivers of the detectable adapters (CGA, EGA, HERC,
// VGA); user drivers get 10, 11, ... in the order they are installed. The detected mode
// of each adapter is its driver's best mode:
//   vga  -> VgaDriver 2   640 x 480 x 16      ega  -> EgaDriver 1   640 x 350 x 16
//   cga  -> CgaDriver 0   640 x 200 x 2       herc -> HercDriver 0  720 x 348 x 2
// What each mode number sets is the driver file's to say (driver_file.cpp).
#include <iostream>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/graph/driver_file.h"
#include "platform/graph/file_lookup.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"
#include "platform/vga/vga.h"

namespace platform::graph {

namespace detail {

VGADEMO_GRAPH_CONSTINIT State state_object;

void not_initialised() {
  std::ostream& err = *core::streams().err;
  err << "BGI Error: Graphics not initialized (use InitGraph)\n";
  err.flush();
  core::end_program(core::kExitNoGraphics);
}

}  // namespace detail

namespace {

using detail::state;

struct Detected {
  int16_t driver, mode;
};

std::optional<Detected> detect_hardware() {
  switch (vga::adapter().kind()) {
    case core::AdapterKind::vga:
      return Detected{VgaDriver, 2};
    case core::AdapterKind::ega:
      return Detected{EgaDriver, 1};
    case core::AdapterKind::cga:
      return Detected{CgaDriver, 0};
    case core::AdapterKind::herc:
      return Detected{HercDriver, 0};
    case core::AdapterKind::none:
      break;
  }
  return std::nullopt;
}

// The name the driver's file is called by, in capitals; empty for no such driver.
std::string driver_name(int16_t driver) {
  switch (driver) {
    case CgaDriver:
      return "CGA";
    case EgaDriver:
      return "EGA";
    case HercDriver:
      return "HERC";
    case VgaDriver:
      return "VGA";
    default:
      break;
  }
  const int index = driver - kFirstUserDriver;
  if (index >= 0 && static_cast<std::size_t>(index) < state().user_drivers.size())
    return state().user_drivers[static_cast<std::size_t>(index)].name;
  return {};
}

bool valid_driver_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (c <= ' ' || c == '\\' || c == '/' || c == ':' || c == '.' || c == 0x7F) return false;
  return true;
}

std::string capitals(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void start_mode(const vga::ModeInfo& mode, std::string dir) {
  detail::State& s = state();
  s.on = true;
  s.plain = !s.tracer;
  s.pixels = vga::adapter().pixels();
  s.width = mode.width;
  s.height = mode.height;
  s.colours = static_cast<uint16_t>(mode.colours);
  s.colour_mask = static_cast<uint8_t>(mode.colours - 1);
  s.last_max_x = static_cast<int16_t>(mode.width - 1);
  s.last_max_y = static_cast<int16_t>(mode.height - 1);
  s.colour = s.colours - 1;
  s.fill_pattern = SolidFill;
  s.fill_colour = s.colours - 1;
  s.line_pattern = 0xFFFF;
  s.thickness = NormWidth;
  s.x = s.y = 0;
  s.driver_dir = std::move(dir);
  s.clock = &core::clock();
}

}  // namespace

void DetectGraph(int16_t& driver, int16_t& mode) {
  detail::charge();
  if (const auto d = detect_hardware()) {
    driver = d->driver;
    mode = d->mode;
    return;
  }
  driver = grNotDetected;
  mode = 0;
  state().result = grNotDetected;
}

int16_t InstallUserDriver(std::string_view name, DetectHook hook) {
  detail::charge();
  detail::State& s = state();
  if (!valid_driver_name(name)) {
    s.result = grError;
    return grError;
  }
  const std::string upper = capitals(name);
  for (std::size_t i = 0; i < s.user_drivers.size(); ++i)
    if (s.user_drivers[i].name == upper) return static_cast<int16_t>(kFirstUserDriver + i);
  if (s.user_drivers.size() == detail::kMaxUserDrivers) {
    s.result = grError;
    return grError;
  }
  s.user_drivers.push_back({upper, hook});
  return static_cast<int16_t>(kFirstUserDriver + s.user_drivers.size() - 1);
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path) {
  detail::charge();
  detail::State& s = state();
  // A failure leaves graphics as they were: off, or the mode already on.
  const auto fail = [&](int16_t code) {
    s.result = code;
    driver = code;
  };

  int16_t d = driver, m = mode;
  if (d == Detect) {
    bool found = false;
    // By index: a hook may install a driver of its own.
    for (std::size_t i = 0; i < s.user_drivers.size() && !found; ++i) {
      const DetectHook hook = s.user_drivers[i].hook;
      if (!hook) continue;
      const int16_t hook_mode = hook();
      if (hook_mode >= 0) {
        d = static_cast<int16_t>(kFirstUserDriver + i);
        m = hook_mode;
        found = true;
      }
    }
    if (!found) {
      const auto hw = detect_hardware();
      if (!hw) return fail(grNotDetected);
      d = hw->driver;
      m = hw->mode;
    }
  }

  const std::string name = driver_name(d);
  if (name.empty()) return fail(grInvalidDriver);
  const detail::FoundFile where = detail::find_library_file(path, name + ".BGI");
  // One the drive refuses cannot be read either: no driver, whatever the reason.
  if (where.error != 0) return fail(grFileNotFound);
  const detail::LoadedDriver loaded = detail::load_driver_file(where.value.fd.get(), name);
  if (loaded.error == detail::LoadError::unreadable) return fail(grFileNotFound);
  if (!loaded.ok()) return fail(grInvalidDriver);
  const detail::DriverMode* dm = loaded.value.find(m);
  if (!dm || !vga::adapter().has_mode(dm->id)) return fail(grInvalidMode);

  vga::adapter().set_mode(dm->id);
  start_mode(vga::mode_info(dm->id), where.value.dir);
  s.result = grOk;
  driver = d;
  mode = m;
}

void CloseGraph() {
  detail::charge();
  detail::State& s = state();
  if (!s.on) return;
  s.on = s.plain = false;
  s.pixels = nullptr;
  vga::adapter().set_text_mode();
}

int16_t GraphResult() {
  detail::charge();
  // Reading the result clears it, so each failure is told once.
  const int16_t r = state().result;
  state().result = grOk;
  return r;
}

void set_tracer(Tracer* tracer) {
  detail::State& s = state();
  s.tracer = tracer;
  s.plain = s.on && !tracer;
}

void reset_graph() {
  state() = detail::State{};
}

}  // namespace platform::graph
