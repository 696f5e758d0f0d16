// Driver files: what a display driver offers, in a small text format of our own.
//
//   vgademo graphics driver 1
//   # the detected VGA
//   driver VGA
//   mode 0 640x200x16
//   mode 1 640x350x16
//   mode 2 640x480x16
//
// The first line is the magic, exactly as above. Every other line is blank, a comment
// starting with '#', or an entry of words separated by blanks or tabs:
//   driver NAME     once: the driver's name, the file being NAME.BGI (any case)
//   mode N WxHxC    one per mode the driver offers: the mode number InitGraph is handed
//                   (0..32767, each once) and the adapter mode it sets, as width x
//                   height x colours, one of the modes an adapter has (see vga.h)
// Line ends may be LF or CR LF. A file of more than 4096 bytes, a wrong magic, an
// unknown or ill-formed entry, a name that is not the driver's, or no mode at all makes
// the file malformed, and graphics do not start.
//
// Whether the adapter in the machine has the mode is InitGraph's question, not the file's:
// the file says what the driver could set.
#include "platform/graph/driver_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "platform/dos/dos.h"

namespace platform::graph::detail {

namespace {

constexpr std::string_view kMagic = "vgademo graphics driver 1";
constexpr std::size_t kMaxFileBytes = 4096;

constexpr std::array kGraphicsModes{
    vga::ModeId::vga_320x200x256, vga::ModeId::vga_640x480x16, vga::ModeId::ega_640x350x16,
    vga::ModeId::ega_640x200x16,  vga::ModeId::cga_640x200x2,  vga::ModeId::herc_720x348x2,
};

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A whole word of decimal digits in [0, max].
std::optional<int> number_of(std::string_view word, int max) {
  if (word.empty() || word.size() > 5) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc{} || end != word.data() + word.size() || value < 0 || value > max)
    return std::nullopt;
  return value;
}

std::optional<vga::ModeId> geometry_of(std::string_view word) {
  std::array<int, 3> v{};
  for (int k = 0; k < 3; ++k) {
    const std::size_t x = word.find('x');
    const std::string_view part = k < 2 ? word.substr(0, x) : word;
    if (k < 2 && x == std::string_view::npos) return std::nullopt;
    const auto n = number_of(part, 32767);
    if (!n) return std::nullopt;
    v[k] = *n;
    if (k < 2) word.remove_prefix(x + 1);
  }
  for (vga::ModeId id : kGraphicsModes) {
    const vga::ModeInfo& m = vga::mode_info(id);
    if (m.width == v[0] && m.height == v[1] && m.colours == v[2]) return id;
  }
  return std::nullopt;
}

}  // namespace

const DriverMode* DriverFile::find(int16_t number) const {
  for (const DriverMode& m : modes)
    if (m.number == number) return &m;
  return nullptr;
}

std::optional<DriverFile> parse_driver_file(std::string_view text, std::string_view expected_name) {
  if (text.size() > kMaxFileBytes || text.find('\0') != std::string_view::npos) return std::nullopt;
  DriverFile file;
  bool named = false, first = true;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kMagic) return std::nullopt;
      first = false;
      continue;
    }
    const auto words = words_of(line);
    if (words.empty() || words[0].front() == '#') continue;
    if (words[0] == "driver" && words.size() == 2 && !named) {
      file.name = words[1];
      named = true;
    } else if (words[0] == "mode" && words.size() == 3) {
      const auto number = number_of(words[1], 32767);
      const auto id = geometry_of(words[2]);
      if (!number || !id || file.find(static_cast<int16_t>(*number))) return std::nullopt;
      file.modes.push_back({static_cast<int16_t>(*number), *id});
    } else {
      return std::nullopt;
    }
  }
  if (first || !named || !dos::same_name(file.name, expected_name) || file.modes.empty())
    return std::nullopt;
  return file;
}

LoadedDriver load_driver_file(int fd, std::string_view expected_name) {
  // One byte past the limit is enough to know the file is too long.
  std::string text(kMaxFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, LoadError::unreadable};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  auto file = parse_driver_file(text, expected_name);
  if (!file) return {{}, LoadError::malformed};
  return {std::move(*file), LoadError::none};
}

}  // namespace platform::graph::detail
