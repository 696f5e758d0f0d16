#include <algorithm>
#include <cctype>

#include "platform/core/core.h"

namespace platform::core {

namespace {

// Variables of the project's own scripts, which share the prefix but are no setting.
constexpr std::string_view kScriptVariables[] = {"VGADEMO_BUILD_DIR", "VGADEMO_CMAKE_ARGS",
                                                 "VGADEMO_WEB_PORT", "VGADEMO_CHROMIUM",
                                                 "VGADEMO_JOBS"};
// The page's environment is its query alone, where a script's name is only a misspelling.
#ifdef __EMSCRIPTEN__
constexpr bool kScriptsHere = false;
#else
constexpr bool kScriptsHere = true;
#endif
constexpr std::string_view kPrefix = "VGADEMO_";

// Edits (insert, delete, change, swap two neighbours) from a to b, ignoring case: a swap
// counts once, so VGADEMO_SEPED is as near VGADEMO_SPEED as VGADEMO_SPED is. Three rows
// of b's length, never a's: a name from the environment may be of any length.
size_t edit_distance(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  };
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] =
          std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace

std::vector<std::string> setting_names() {
  std::vector<std::string> names;
  for (const SettingInfo& s : kSettingTable) names.emplace_back(s.variable);
  return names;
}

std::string nearest_name(std::string_view word, const std::vector<std::string>& candidates) {
  std::string best;
  // Larger than a real distance, so the first candidate is taken whatever it costs.
  size_t best_distance = SIZE_MAX;
  for (const auto& c : candidates) {
    const size_t d = edit_distance(word, c);
    if (d < best_distance) {
      best_distance = d;
      best = c;
    }
  }
  return best;
}

std::vector<MisspeltSetting> misspelt_settings(const std::vector<std::string>& variables) {
  const auto known = setting_names();
  std::vector<MisspeltSetting> lines;
  for (const auto& name : variables) {
    if (!name.starts_with(kPrefix)) continue;
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    if (kScriptsHere && std::find(std::begin(kScriptVariables), std::end(kScriptVariables),
                                  name) != std::end(kScriptVariables))
      continue;
    lines.push_back({name, "warning: " + printable(name) +
                               " is no setting and is ignored; did you mean " +
                               nearest_name(name, known) + "?"});
  }
  return lines;
}

}  // namespace platform::core
