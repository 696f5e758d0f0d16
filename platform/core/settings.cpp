#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/core/core.h"

namespace platform::core {

namespace {

[[noreturn]] void bad(const char* name, const std::string& accepts, const std::string& got) {
  throw SettingsError{std::string(name) + " accepts " + accepts + ", not '" + printable(got) + "'"};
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
  // What stands there is replaced when the file is written: only a file may be.
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISLNK(st.st_mode)  ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    throw SettingsError{std::string(name) + " accepts " + accepts + ", not '" + printable(value) +
                        "', which is " + kind + " and is never replaced"};
  }
  // Said now, not at the rename after the whole run. The temporary name beside it cuts
  // the name to fit, but keeps a tail of its own of about 40 bytes.
  const long name_max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  constexpr long kTemporaryTail = 40;
  if (name_max > 0 && (static_cast<long>(p.filename().string().size()) > name_max ||
                       name_max < kTemporaryTail + 2))
    throw SettingsError{std::string(name) + " accepts " + accepts + ", not '" + printable(value) +
                        "', whose name is longer than its folder takes (" +
                        std::to_string(name_max) + " bytes)"};
  return p;
}

// Whether two output paths name one file: the same name in the same directory, or one
// file already there under both.
bool same_output(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  const auto dir = [](const std::filesystem::path& p) {
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  };
  return a.filename() == b.filename() && ::stat(dir(a).c_str(), &sa) == 0 &&
         ::stat(dir(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string printable(std::string_view value) {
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

#ifdef __EMSCRIPTEN__
  for (const char* name : {"VGADEMO_SCREENSHOT", "VGADEMO_RECORD"})
    if (get(lookup, name))
      throw SettingsError{std::string(name) +
                          " writes files, which the browser build does not: the page's Save "
                          "button (F12) saves the screen"};
#endif
  if (auto v = get(lookup, "VGADEMO_SCREENSHOT"))
    s.screenshot = output_path("VGADEMO_SCREENSHOT", *v, "the path of a PNG file");

  if (auto v = get(lookup, "VGADEMO_RECORD")) {
    const std::string accepts = "the path of a .gif, .mp4, .webm or .mkv file";
    auto p = output_path("VGADEMO_RECORD", *v, accepts);
    const auto ext = p.extension().string();
    if (ext != ".gif" && ext != ".mp4" && ext != ".webm" && ext != ".mkv")
      bad("VGADEMO_RECORD", accepts, *v);
    if (s.screenshot && same_output(*s.screenshot, p))
      bad("VGADEMO_RECORD", "a path other than VGADEMO_SCREENSHOT's", *v);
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

  // The window's: how it presents, not what it shows (screenshots and recordings stay exact).
  if (auto v = get(lookup, "VGADEMO_VSYNC")) {
    if (*v != "on" && *v != "off") bad("VGADEMO_VSYNC", "on or off", *v);
    s.vsync = *v == "on";
  }
  if (auto v = get(lookup, "VGADEMO_SCALE")) {
    if (*v != "nearest" && *v != "sharp") bad("VGADEMO_SCALE", "nearest or sharp", *v);
    s.scale = *v == "sharp" ? Scale::sharp : Scale::nearest;
  }
  return s;
}

}  // namespace platform::core
