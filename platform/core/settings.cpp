#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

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

using Lookup = std::function<const char*(const char*)>;

// The table's names are literals, so each view ends in a NUL.
const char* name(SettingId id) {
  return setting_info(id).variable.data();
}

std::optional<std::string> get(const Lookup& lookup, SettingId id) {
  const char* v = lookup(name(id));
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// "a, b or c": the words a setting takes.
std::string either(std::span<const std::string_view> words) {
  std::string r;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) r += i + 1 == words.size() ? " or " : ", ";
    r += words[i];
  }
  return r;
}

// Which of the table's words for `id` the value is; a bad setting if none.
std::size_t choice(SettingId id, const std::string& v) {
  const auto words = setting_info(id).values;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i] == v) return i;
  bad(name(id), either(words), v);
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

// A name that says another image type: a PNG written under it would be misread.
bool other_image_type(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : {".jpg", ".jpeg", ".gif", ".bmp", ".webp"})
    if (ext == other) return true;
  return false;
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
  using enum SettingId;
  Settings s;

  s.drive_c = bundled_drive;
  if (auto v = get(lookup, drive_c)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*v, ec)) bad(name(drive_c), "a directory that exists", *v);
    s.drive_c = *v;
  }

  const bool display_there = no_window.empty();
  s.display = display_there ? Display::window : Display::headless;
  if (auto v = get(lookup, display)) {
    if (choice(display, *v) == 0) {  // window
      if (!display_there)
        bad(name(display), "window only where one can open (" + no_window + "), or headless", *v);
      s.display = Display::window;
    } else {
      s.display = Display::headless;
    }
  }

  if (auto v = get(lookup, speed)) {
    if (*v == "max") {
      s.speed = std::nullopt;
    } else {
      double d = 0;
      const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
      if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(d) || d <= 0)
        bad(name(speed), "a positive number or max", *v);
      if (d < kSlowestSpeed) bad(name(speed), "a number from 0.001 up, or max", *v);
      s.speed = d;
    }
  }

  s.clock = s.display == Display::window ? ClockMode::real : ClockMode::virtual_time;
  if (auto v = get(lookup, clock))
    s.clock = choice(clock, *v) == 0 ? ClockMode::real : ClockMode::virtual_time;

#ifdef __EMSCRIPTEN__
  for (const SettingId id : {screenshot, record})
    if (get(lookup, id))
      throw SettingsError{std::string(name(id)) +
                          " writes files, which the browser build does not: the page's Save "
                          "button (F12) saves the screen"};
#endif
  if (auto v = get(lookup, screenshot)) {
    const std::string accepts = "the path of a PNG file";
    if (*v == kStandardOutput) {
      // A picture is no text to show: on a terminal it would only garble the screen.
      if (::isatty(STDOUT_FILENO) == 1)
        throw SettingsError{std::string(name(screenshot)) +
                            " accepts - only when standard output is not a terminal: "
                            "redirect it to a file or a pipe (> shot.png)"};
      s.screenshot = std::filesystem::path(kStandardOutput);
    } else {
      auto p = output_path(name(screenshot), *v, accepts);
      if (other_image_type(p))
        throw SettingsError{std::string(name(screenshot)) + " accepts " + accepts +
                            " (or - for standard output), not '" + printable(*v) +
                            "': screenshots are PNG, so name it .png"};
      s.screenshot = p;
    }
  }

  if (auto v = get(lookup, record)) {
    const std::string accepts = "the path of a .gif, .mp4, .webm or .mkv file";
    auto p = output_path(name(record), *v, accepts);
    const auto ext = p.extension().string();
    if (ext != ".gif" && ext != ".mp4" && ext != ".webm" && ext != ".mkv")
      bad(name(record), accepts, *v);
    if (s.screenshot && *s.screenshot != kStandardOutput && same_output(*s.screenshot, p))
      bad(name(record), std::string("a path other than ") + name(screenshot) + "'s", *v);
    s.record = p;
  }

  if (auto v = get(lookup, time)) {
    s.time_of_day_ns = parse_time(*v);
    if (!s.time_of_day_ns) bad(name(time), "a time of day HH:MM:SS.cc", *v);
  }

  static_assert(setting_info(adapter).values[static_cast<int>(AdapterKind::none)] == "none",
                "the table's adapters are in the order of AdapterKind");
  if (auto v = get(lookup, adapter)) s.adapter = static_cast<AdapterKind>(choice(adapter, *v));

  if (auto v = get(lookup, heap)) {
    uint64_t n = 0;
    if (!parse_uint(*v, n) || n > 0x7fffffff)
      bad(name(heap), "a number of bytes from 0 to 2147483647", *v);
    s.heap = static_cast<uint32_t>(n);
  }

  // The window's: how it presents, not what it shows (screenshots and recordings stay exact).
  if (auto v = get(lookup, vsync)) s.vsync = choice(vsync, *v) == 0;  // on
  static_assert(setting_info(scale).values[static_cast<int>(Scale::sharp)] == "sharp" &&
                    setting_info(rate).values[static_cast<int>(Rate::display)] == "display" &&
                    setting_info(look).values[static_cast<int>(Look::crt)] == "crt",
                "the table's words are in the order of their enums");
  if (auto v = get(lookup, scale)) s.scale = static_cast<Scale>(choice(scale, *v));
  if (auto v = get(lookup, rate)) s.rate = static_cast<Rate>(choice(rate, *v));
  if (auto v = get(lookup, look)) s.look = static_cast<Look>(choice(look, *v));

  if (auto v = get(lookup, capture)) s.capture = choice(capture, *v) == 0 ? Capture::exact : Capture::shown;
#ifdef __EMSCRIPTEN__
  if (get(lookup, shot_dir))
    throw SettingsError{std::string(name(shot_dir)) +
                        " names a folder to write in, which the browser build does not: the "
                        "page's Save button (F12) saves the screen"};
#endif
  if (auto v = get(lookup, shot_dir)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*v, ec)) bad(name(shot_dir), "a directory that exists", *v);
    s.shot_dir = *v;
  }
  if (auto v = get(lookup, fullscreen)) s.fullscreen = choice(fullscreen, *v) == 0;  // on
  if (auto v = get(lookup, hold)) s.hold = choice(hold, *v) == 0;  // on

  if (auto v = get(lookup, start)) {
    double d = -1;
    const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
    // A day of virtual time is far past every run's end and far inside the clock's range.
    constexpr double kLatestStart = 86400;
    if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(d) || d < 0 ||
        d > kLatestStart)
      bad(name(start), "a number of seconds from 0 to 86400", *v);
    s.start_ns = static_cast<int64_t>(std::llround(d * static_cast<double>(kSecond)));
  }

#ifdef __EMSCRIPTEN__
  // The page hears each read itself; it gives a run its keys in a file of the module's own
  // (no URL names one).
  if (get(lookup, keys_record))
    throw SettingsError{std::string(name(keys_record)) +
                        " names a file, which the browser build does not write: the page keeps "
                        "the keys of its run itself"};
#endif
  if (auto v = get(lookup, keys_record)) {
    auto p = output_path(name(keys_record), *v, "the path of a file");
    for (const auto& other : {s.screenshot, s.record})
      if (other && *other != kStandardOutput && same_output(*other, p))
        bad(name(keys_record), "a path that no other output of the run names", *v);
    s.keys_record = p;
  }
  if (auto v = get(lookup, keys_play)) {
    struct stat st {};
    if (::stat(v->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      bad(name(keys_play), "the path of a file that --keys-record wrote", *v);
    if (s.keys_record && same_output(*s.keys_record, *v))
      bad(name(keys_play), std::string("a path other than ") + name(keys_record) + "'s", *v);
    s.keys_play = std::filesystem::path(*v);
  }
  return s;
}

}  // namespace platform::core
