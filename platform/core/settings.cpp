#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/core/core.h"

namespace platform::core {

namespace {

Settings g_settings;

// The value as the message quotes it: control bytes as \xNN, so the message stays one
// line and cannot steer the terminal.
std::string quoted(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string q;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      q += "\\x";
      q += kHex[c >> 4];
      q += kHex[c & 15];
    } else {
      q += ch;
    }
  }
  return q;
}

[[noreturn]] void bad(const char* name, const std::string& accepts, const std::string& got) {
  throw SettingsError{std::string("vgademo: ") + name + " accepts " + accepts + ", not '" +
                      quoted(got) + "'"};
}

// Below this the prices of the cost model leave the clock's range (a run that never ends,
// or time that runs backwards); at it the scroller's 33 s take nine hours.
constexpr double kSlowestSpeed = 0.001;

std::optional<std::string> get(const std::function<const char*(const char*)>& lookup,
                               const char* name) {
  const char* v = lookup(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

bool parse_uint(std::string_view s, uint64_t& out) {
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// "HH:MM:SS.cc" -> ns since midnight.
std::optional<int64_t> parse_time(const std::string& s) {
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  uint64_t h, m, sec, cs;
  if (!parse_uint(std::string_view(s).substr(0, 2), h) ||
      !parse_uint(std::string_view(s).substr(3, 2), m) ||
      !parse_uint(std::string_view(s).substr(6, 2), sec) ||
      !parse_uint(std::string_view(s).substr(9, 2), cs))
    return std::nullopt;
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return static_cast<int64_t>(((h * 60 + m) * 60 + sec) * 100 + cs) * (kSecond / 100);
}

// A file the program will write: its directory has to be there already.
std::filesystem::path output_path(const char* name, const std::string& value,
                                  const std::string& accepts) {
  std::filesystem::path p(value);
  std::error_code ec;
  const auto dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  if (p.filename().empty() || !std::filesystem::is_directory(dir, ec))
    bad(name, accepts + " in a directory that exists", value);
  return p;
}

}  // namespace

Settings parse_settings(const std::function<const char*(const char*)>& lookup,
                        const std::string& no_window, const std::filesystem::path& bundled_drive) {
  Settings s;

  s.drive_c = bundled_drive;
  if (auto v = get(lookup, "VGADEMO_DRIVE_C")) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*v, ec))
      bad("VGADEMO_DRIVE_C", "a directory that exists", *v);
    s.drive_c = *v;
  }

  const bool display_there = no_window.empty();
  s.display = display_there ? Display::window : Display::headless;
  if (auto v = get(lookup, "VGADEMO_DISPLAY")) {
    if (*v == "window") {
      if (!display_there)
        bad("VGADEMO_DISPLAY", "window only where one can open (" + no_window + "), or headless",
            *v);
      s.display = Display::window;
    } else if (*v == "headless") {
      s.display = Display::headless;
    } else {
      bad("VGADEMO_DISPLAY", "window or headless", *v);
    }
  }

  if (auto v = get(lookup, "VGADEMO_SPEED")) {
    if (*v == "max") {
      s.speed = std::nullopt;
    } else {
      double d = 0;
      const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
      if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(d) || d <= 0)
        bad("VGADEMO_SPEED", "a positive number or max", *v);
      if (d < kSlowestSpeed) bad("VGADEMO_SPEED", "a number from 0.001 up, or max", *v);
      s.speed = d;
    }
  }

  s.clock = s.display == Display::window ? ClockMode::real : ClockMode::virtual_time;
  if (auto v = get(lookup, "VGADEMO_CLOCK")) {
    if (*v == "real")
      s.clock = ClockMode::real;
    else if (*v == "virtual")
      s.clock = ClockMode::virtual_time;
    else
      bad("VGADEMO_CLOCK", "real or virtual", *v);
  }

  if (auto v = get(lookup, "VGADEMO_SCREENSHOT"))
    s.screenshot = output_path("VGADEMO_SCREENSHOT", *v, "the path of a PNG file");

  if (auto v = get(lookup, "VGADEMO_RECORD")) {
    const std::string accepts = "the path of a .gif, .mp4, .webm or .mkv file";
    auto p = output_path("VGADEMO_RECORD", *v, accepts);
    const auto ext = p.extension().string();
    if (ext != ".gif" && ext != ".mp4" && ext != ".webm" && ext != ".mkv")
      bad("VGADEMO_RECORD", accepts, *v);
    s.record = p;
  }

  if (auto v = get(lookup, "VGADEMO_TIME")) {
    s.time_of_day_ns = parse_time(*v);
    if (!s.time_of_day_ns) bad("VGADEMO_TIME", "a time of day HH:MM:SS.cc", *v);
  }

  if (auto v = get(lookup, "VGADEMO_ADAPTER")) {
    if (*v == "vga")
      s.adapter = AdapterKind::vga;
    else if (*v == "ega")
      s.adapter = AdapterKind::ega;
    else if (*v == "cga")
      s.adapter = AdapterKind::cga;
    else if (*v == "herc")
      s.adapter = AdapterKind::herc;
    else if (*v == "none")
      s.adapter = AdapterKind::none;
    else
      bad("VGADEMO_ADAPTER", "vga, ega, cga, herc or none", *v);
  }

  if (auto v = get(lookup, "VGADEMO_HEAP")) {
    uint64_t n = 0;
    if (!parse_uint(*v, n) || n > 0x7fffffff)
      bad("VGADEMO_HEAP", "a number of bytes from 0 to 2147483647", *v);
    s.heap = static_cast<uint32_t>(n);
  }
  return s;
}

const Settings& settings() {
  return g_settings;
}

void set_settings(const Settings& s) {
  g_settings = s;
}

[[noreturn]] void end_program(int code) {
  throw ProgramExit{code};
}

}  // namespace platform::core
