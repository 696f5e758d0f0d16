// SetTextStyle: the programs choose a stroked font but never draw text, so all the
// library does is look for the font's file, like a driver's: where the driver was found,
// else the current directory. A missing file, or one the drive refuses, is told through
// GraphResult and changes nothing; the file's contents are not read.
//
// Fonts: 0 the built-in one (no file), 1 "THIN.CHR", 2 "SMALL.CHR", 3 "PLAIN.CHR",
// 4 "GOTH.CHR". Any other number is grInvalidFont.
#include <array>
#include <string_view>

#include "platform/graph/file_lookup.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

constexpr std::array<std::string_view, 5> kFontFiles{"", "THIN.CHR", "SMALL.CHR", "PLAIN.CHR",
                                                     "GOTH.CHR"};

}  // namespace

void SetTextStyle(uint16_t font, uint16_t /*direction*/, uint16_t /*size*/) {
  detail::State& s = detail::graphics_on();
  detail::charge();
  if (font >= kFontFiles.size()) {
    s.result = grInvalidFont;
    return;
  }
  if (font == 0) return;
  const detail::FoundFile found = detail::find_library_file(s.driver_dir, kFontFiles[font]);
  // Refused by the drive is as good as missing: the built-in font stays.
  if (found.error != 0) s.result = grFontNotFound;
}

}  // namespace platform::graph
