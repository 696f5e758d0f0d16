#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/core.h"

namespace platform::core {

namespace {

using Lookup = std::function<const char*(const char*)>;

// A mark is a control byte, which printable() never lets through from a value.
constexpr char kMark = '\x01';

const SettingInfo& row(SettingId id) {
  return setting_info(id);
}

[[noreturn]] void bad(SettingId id, const std::string& accepts, const std::string& got,
                      const std::string& why = "") {
  throw SettingsError(
      id, setting_mark(id) + " accepts " + accepts + ", not '" + printable(got) + "'" + why);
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

// A bound of a range as the table gives it: 0.001, 86400, 2147483647.
std::string shown(double d) {
  if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
  char text[32];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

// What a row's kind takes, as its one line says it: one wording for every way to miss it.
std::string accepts(const SettingInfo& r) {
  switch (r.kind) {
    case SettingKind::choice:
      return either(r.values);
    case SettingKind::number:
    case SettingKind::size: {
      std::string s = "a number";
      if (r.kind == SettingKind::size) s += " of bytes";
      if (!r.unit.empty()) s += " of " + std::string(r.unit);
      s += " from " + shown(r.lowest) +
           (std::isinf(r.highest) ? std::string(" up") : " to " + shown(r.highest));
      if (!r.values.empty()) s += ", or " + either(r.values);
      return s;
    }
    case SettingKind::time:
      return "a time of day HH:MM:SS.cc";
    case SettingKind::folder:
      return "a directory that exists";
    case SettingKind::file:
      if (r.check == SettingCheck::png) return "the path of a PNG file";
      if (!r.extensions.empty()) return "the path of a " + either(r.extensions) + " file";
      return "the path of a file";
  }
  return "";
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

std::filesystem::path folder_of(const std::filesystem::path& p) {
  return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

// A file the program will write: its directory has to be there already.
void check_output(SettingId id, const std::string& value) {
  const std::filesystem::path p(value);
  std::error_code ec;
  const auto dir = folder_of(p);
  const std::string what = accepts(row(id));
  if (p.filename().empty() || !std::filesystem::is_directory(dir, ec))
    bad(id, what + " in a directory that exists", value);
  // What stands there is replaced when the file is written: only a file may be.
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISLNK(st.st_mode)  ? "a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    bad(id, what, value, std::string(", which is ") + kind + " and is never replaced");
  }
  // Said now, not at the rename after the whole run. The temporary name beside it cuts
  // the name to fit, but keeps a tail of its own of about 40 bytes.
  const long name_max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  constexpr long kTemporaryTail = 40;
  if (name_max > 0 &&
      (static_cast<long>(p.filename().string().size()) > name_max || name_max < kTemporaryTail + 2))
    bad(id, what, value,
        ", whose name is longer than its folder takes (" + std::to_string(name_max) + " bytes)");
}

// Whether two output paths name one file: the same name in the same directory, or one
// file already there under both.
bool same_output(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a.filename() == b.filename() && ::stat(folder_of(a).c_str(), &sa) == 0 &&
         ::stat(folder_of(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether standard output is the file `p` names (the shell made it before the run).
bool is_standard_output(const std::filesystem::path& p) {
  struct stat out {
  }, st{};
  return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(p.c_str(), &st) == 0 &&
         out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

// A name that says another image type: a PNG written under it would be misread.
bool other_image_type(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : {".jpg", ".jpeg", ".gif", ".bmp", ".webp"})
    if (ext == other) return true;
  return false;
}

// A value as its kind reads it.
struct Value {
  std::size_t word = 0;          // a choice's (or a number's word's) place in values
  std::optional<double> number;  // empty: one of the words
  uint64_t count = 0;            // a size
  int64_t ns = 0;                // a time of day
  std::filesystem::path path;    // a file or a folder
};

Value read_value(SettingId id, const std::string& v) {
  const SettingInfo& r = row(id);
  Value out;
  switch (r.kind) {
    case SettingKind::choice:
    case SettingKind::number:
      for (std::size_t i = 0; i < r.values.size(); ++i)
        if (r.values[i] == v) {
          out.word = i;
          return out;
        }
      if (r.kind == SettingKind::choice) bad(id, accepts(r), v);
      {
        double d = 0;
        const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
        if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d) || d < r.lowest ||
            d > r.highest)
          bad(id, accepts(r), v);
        out.number = d;
      }
      return out;
    case SettingKind::size:
      if (!parse_uint(v, out.count) || static_cast<double>(out.count) < r.lowest ||
          static_cast<double>(out.count) > r.highest)
        bad(id, accepts(r), v);
      return out;
    case SettingKind::time:
      if (const auto ns = parse_time(v)) {
        out.ns = *ns;
        return out;
      }
      bad(id, accepts(r), v);
    case SettingKind::folder: {
      std::error_code ec;
      if (!std::filesystem::is_directory(v, ec)) bad(id, accepts(r), v);
      out.path = v;
      return out;
    }
    case SettingKind::file:
      out.path = v;
      if (r.check == SettingCheck::recorded_keys) {
        struct stat st {};
        if (::stat(v.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
          bad(id, "the path of a file that " + setting_mark(SettingId::keys_record) + " wrote", v);
        return out;
      }
      check_output(id, v);
      if (!r.extensions.empty()) {
        const auto ext = out.path.extension().string();
        bool known = false;
        for (const auto e : r.extensions) known = known || ext == e;
        if (!known) bad(id, accepts(r), v);
      }
      if (r.check == SettingCheck::png && other_image_type(out.path))
        bad(id, accepts(r) + " (or - for standard output)", v,
            ": screenshots are PNG, so name it .png");
      return out;
  }
  return out;
}

bool standard_output_closed() {
  return closed_at_start(STDOUT_FILENO) || (::fcntl(STDOUT_FILENO, F_GETFD) < 0 && errno == EBADF);
}

// `-` for the screenshot: standard output must be able to take a picture.
void check_standard_output(SettingId id) {
  const std::string mark = setting_mark(id);
  if (standard_output_closed())
    throw SettingsError(id, mark +
                                " accepts - only when standard output is open: it was closed, "
                                "so the picture would go nowhere; redirect it (> shot.png)");
  // A picture is no text to show: on a terminal it would only garble the screen.
  if (::isatty(STDOUT_FILENO) == 1)
    throw SettingsError(id, mark +
                                " accepts - only when standard output is not a terminal: "
                                "redirect it to a file or a pipe (> shot.png)");
}

// Each setting's member of Settings, in the table's order; the member's type says how a
// value is kept.
template <SettingId Id, class Member>
struct Field {
  static constexpr SettingId id = Id;
  Member Settings::*member;
};
template <SettingId Id, class Member>
constexpr Field<Id, Member> field(Member Settings::*member) {
  return {member};
}
constexpr auto kFields = [] {
  using enum SettingId;
  return std::tuple{field<drive_c>(&Settings::drive_c),
                    field<display>(&Settings::display),
                    field<speed>(&Settings::speed),
                    field<clock>(&Settings::clock),
                    field<screenshot>(&Settings::screenshot),
                    field<record>(&Settings::record),
                    field<time>(&Settings::time_of_day_ns),
                    field<adapter>(&Settings::adapter),
                    field<heap>(&Settings::heap),
                    field<vsync>(&Settings::vsync),
                    field<scale>(&Settings::scale),
                    field<rate>(&Settings::rate),
                    field<look>(&Settings::look),
                    field<capture>(&Settings::capture),
                    field<shot_dir>(&Settings::shot_dir),
                    field<fullscreen>(&Settings::fullscreen),
                    field<hold>(&Settings::hold),
                    field<start>(&Settings::start_ns),
                    field<keys_record>(&Settings::keys_record),
                    field<keys_play>(&Settings::keys_play)};
}();
static_assert(std::tuple_size_v<decltype(kFields)> == kSettingCount,
              "every setting of the table has its member");
template <std::size_t... I>
constexpr bool in_table_order(std::index_sequence<I...>) {
  return ((static_cast<std::size_t>(std::tuple_element_t<I, decltype(kFields)>::id) == I) && ...);
}
static_assert(in_table_order(std::make_index_sequence<kSettingCount>()),
              "the members are in the table's order");

template <class T>
void keep(T& member, const SettingInfo& r, const Value& v) {
  if constexpr (std::is_same_v<T, bool>) {
    member = r.values[v.word] == "on";
  } else if constexpr (std::is_enum_v<T>) {
    member = static_cast<T>(v.word);  // the enums list the table's words in its order
  } else if constexpr (std::is_same_v<T, std::optional<double>>) {
    member = v.number;
  } else if constexpr (std::is_same_v<T, std::optional<int64_t>>) {
    member = r.kind == SettingKind::time
                 ? v.ns
                 : static_cast<int64_t>(std::llround(*v.number * static_cast<double>(kSecond)));
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    member = static_cast<uint32_t>(v.count);
  } else {
    member = v.path;
  }
}

}  // namespace

std::string setting_mark(SettingId id) {
  return std::string{kMark, static_cast<char>('A' + static_cast<int>(id)), kMark};
}

SettingsError::SettingsError(SettingId refused, std::string line)
    : setting(refused), line_(std::move(line)) {
  message = worded([](SettingId id) { return std::string(row(id).variable); });
}

std::string SettingsError::worded(const std::function<std::string(SettingId)>& name_of) const {
  std::string out;
  for (std::size_t i = 0; i < line_.size(); ++i) {
    if (line_[i] == kMark && i + 2 < line_.size() && line_[i + 2] == kMark) {
      out += name_of(static_cast<SettingId>(line_[i + 1] - 'A'));
      i += 2;
    } else {
      out += line_[i];
    }
  }
  return out;
}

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
  // What each file setting names, for the settings after it that must name another.
  std::vector<std::optional<std::filesystem::path>> files(kSettingCount);
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    const auto id = static_cast<SettingId>(i);
    const SettingInfo& r = row(id);
    const char* given = lookup(r.variable.data());  // the table's views end in a NUL
    std::optional<std::string> v;
    if (given != nullptr && *given != '\0') v = given;
#ifdef __EMSCRIPTEN__
    if (v && !r.browser.empty())
      throw SettingsError(id, setting_mark(id) + " " + std::string(r.browser));
#endif
    if (!v && r.default_value) v = std::string(*r.default_value);

    Value value;
    if (v && r.check == SettingCheck::png && *v == kStandardOutput) {
      check_standard_output(id);
      value.path = std::string(kStandardOutput);
    } else if (v) {
      value = read_value(id, *v);
    }
    switch (r.check) {
      case SettingCheck::bundled:
        if (!v) value.path = bundled_drive;
        v = value.path.string();
        break;
      case SettingCheck::window:
        if (!v) {
          value.word = no_window.empty() ? 0 : 1;  // window, else headless
          v = std::string(r.values[value.word]);
        } else if (value.word == 0 && !no_window.empty()) {
          bad(id, "window only where one can open (" + no_window + "), or headless", *v);
        }
        break;
      case SettingCheck::follows_display:
        if (!v) {
          value.word = s.display == Display::window ? 0 : 1;  // real, else virtual
          v = std::string(r.values[value.word]);
        }
        break;
      default:
        break;
    }
    if (!v) continue;
    for (const SettingId other : r.apart) {
      const auto& theirs = files[static_cast<std::size_t>(other)];
      if (!theirs) continue;
      if (*theirs == kStandardOutput) {
        if (is_standard_output(value.path))
          bad(id, "a path other than standard output's while " + setting_mark(other) + " is -", *v,
              ": standard output is that file");
      } else if (same_output(*theirs, value.path)) {
        bad(id, "a path other than " + setting_mark(other) + "'s", *v);
      }
    }
    if (r.kind == SettingKind::file) files[i] = value.path;
    // Kept as it is read, for the settings whose defaults follow it.
    std::apply(
        [&](const auto&... f) {
          ((static_cast<std::size_t>(std::remove_cvref_t<decltype(f)>::id) == i
                ? keep(s.*(f.member), r, value)
                : void()),
           ...);
        },
        kFields);
  }
  return s;
}

}  // namespace platform::core
