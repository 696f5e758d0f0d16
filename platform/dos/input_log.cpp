// The input log's text: written by one function, read back by its inverse.
#include <charconv>
#include <cstdio>

#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::dos {

namespace {

// Turns an InputLog into lines of text and parses such text back into the same kind of log.
// Writing goes from input_log_text through the one-line functions, which build on moment_text and
// escaped; reading goes through parse_input_log, which takes each line apart with parse_moment and
// unescaped. Nothing is kept between calls: the parser's running line number and last moment are
// its own locals. The helpers report bad text by an empty optional, and the parser alone turns
// that into an InputLogError with the line's number.
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Far past any run, and far inside int64_t's nanoseconds.
constexpr int64_t kLatestSecond = 100'000'000;

// Expects a moment of zero or more. The remainder is padded to nine digits because its place gives
// its value: 14268000 ns becomes "0.014268000", not "0.14268000".
std::string moment_text(int64_t at) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(at / kNanosPerSecond),
                static_cast<long long>(at % kNanosPerSecond));
  return text;
}

// Takes "1.5" or "2", but refuses ".5", "1.", signs and spaces. At most nine digits on either side
// keep both numbers well inside int64_t, so from_chars needs no check of its own.
std::optional<int64_t> parse_moment(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits = [](std::string_view d) {
    return d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(part) || part.size() > 9 ||
      (point != std::string_view::npos && part.empty()))
    return std::nullopt;
  int64_t seconds = 0, nanos = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  if (seconds > kLatestSecond) return std::nullopt;
  // Missing digits count as zeros on the right: the "5" of "1.5" becomes 500000000, and the moment
  // 1500000000.
  for (size_t i = 0; i < 9; ++i) nanos = nanos * 10 + (i < part.size() ? part[i] - '0' : 0);
  return seconds * kNanosPerSecond + nanos;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps an entry on one line: a raw LF would end it early, and a raw CR at its end would be taken
// for part of the line end.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Unsigned, since a plain char may be negative: byte 0xe9 must compare as 233 and print as
    // \xe9.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u >= 0x7f) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", u);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The inverse of escaped; `why` is set only when nothing is returned.
std::optional<std::string> unescaped(std::string_view text, std::string& why) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (text[i] != '\\') {
      if (u < 0x20 || u >= 0x7f) {
        why = "a line's text holds only printable ASCII: write other bytes as \\xHH";
        return std::nullopt;
      }
      out += text[i];
      continue;
    }
    // A backslash that ends the text gives '\0' here, which the default case refuses.
    const char e = i + 1 < text.size() ? text[++i] : '\0';
    switch (e) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          why = "\\x takes two hexadecimal digits";
          return std::nullopt;
        }
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit; the loop's own step then passes it.
        i += 2;
        break;
      }
      default:
        why = "a backslash begins \\\\, \\n, \\r, \\t or \\xHH";
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string input_log_line(const InputEntry& entry) {
  // The cast keeps codes above 127 positive, as the parser demands; a key without bytes is written
  // as code 0.
  if (entry.kind == InputEntry::Kind::key)
    return "key " + moment_text(entry.at) + " " +
           std::to_string(static_cast<unsigned char>(entry.bytes.empty() ? 0 : entry.bytes[0]));
  return "line " + moment_text(entry.at) + " " + escaped(entry.bytes);
}

std::string input_log_time_line(int64_t time_of_day) {
  return "time " + moment_text(time_of_day);
}

std::string input_log_text(const InputLog& log) {
  std::string text = std::string(kInputLogHeader) +
                     "\n# The program's input, one read a line at its moment in seconds of "
                     "virtual time:\n# key SECONDS CODE, or line SECONDS TEXT (\\n, \\r, "
                     "\\t, \\\\ and \\xHH in TEXT); time is the time of day it began at.\n";
  // Goes before the entries, because the parser refuses a time line after one.
  if (log.time_of_day) text += input_log_time_line(*log.time_of_day) + "\n";
  for (const InputEntry& e : log.entries) text += input_log_line(e) + "\n";
  return text;
}

InputLog parse_input_log(std::string_view text) {
  if (text.size() > kLargestInputLog)
    throw InputLogError{0, "it is larger than " + std::to_string(kLargestInputLog >> 20) +
                               " MB, which no record of keys is"};
  InputLog log;
  bool header = false;
  int number = 0;
  int64_t last = 0;
  while (!text.empty()) {
    // Blank lines and comments count too, so the number matches what an editor shows.
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!header) {
      if (line != kInputLogHeader)
        throw InputLogError{
            number, "a record of keys begins with the line '" + std::string(kInputLogHeader) + "'"};
      header = true;
      continue;
    }
    const size_t first = line.find(' ');
    const std::string_view kind = line.substr(0, first);
    if (kind == "time") {
      constexpr int64_t kDay = 86'400 * kNanosPerSecond;
      const auto at =
          first == std::string_view::npos ? std::nullopt : parse_moment(line.substr(first + 1));
      if (!at || *at >= kDay)
        throw InputLogError{number, "the time of day is seconds since midnight, below 86400"};
      // An empty log of entries is the only sign that none has been read yet, so this test must
      // come before any is added.
      if (log.time_of_day || !log.entries.empty())
        throw InputLogError{number, "the time of day comes once, before the entries"};
      log.time_of_day = *at;
      continue;
    }
    if ((kind != "key" && kind != "line") || first == std::string_view::npos)
      throw InputLogError{number,
                          "an entry is 'key SECONDS CODE', 'line SECONDS TEXT' or 'time SECONDS'"};
    std::string_view rest = line.substr(first + 1);
    const size_t second = rest.find(' ');
    const auto at = parse_moment(rest.substr(0, second));
    if (!at)
      throw InputLogError{number, "the moment is seconds with up to 9 digits after the point"};
    // Equal moments pass, so several reads may share one.
    if (*at < last) throw InputLogError{number, "its moment comes before the entry above"};
    last = *at;
    rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    InputEntry e;
    e.at = *at;
    e.source_line = number;
    if (kind == "key") {
      unsigned code = 256;
      // Parsing must end exactly at the end of the line: "13x" stops at the x and is refused, as
      // are "-1" and an empty code.
      const auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
      if (second == std::string_view::npos || ec != std::errc() || p != rest.data() + rest.size() ||
          code > 255)
        throw InputLogError{number, "a key's code is a number from 0 to 255"};
      e.kind = InputEntry::Kind::key;
      e.bytes = std::string(1, static_cast<char>(code));
    } else {
      if (second == std::string_view::npos)
        throw InputLogError{number, "an entry is 'key SECONDS CODE' or 'line SECONDS TEXT'"};
      std::string why;
      auto bytes = unescaped(rest, why);
      if (!bytes) throw InputLogError{number, why};
      e.kind = InputEntry::Kind::line;
      e.bytes = std::move(*bytes);
    }
    log.entries.push_back(std::move(e));
  }
  if (!header)
    throw InputLogError{0, "it is empty: a record of keys begins with the line '" +
                               std::string(kInputLogHeader) + "'"};
  return log;
}

}  // namespace platform::dos
