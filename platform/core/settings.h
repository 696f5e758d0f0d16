// The VGADEMO_* settings: what they hold, how they are read and checked.
// Part of core.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::core {

// Each choice's enum lists the table's words in the table's order.
enum class Display { window, headless };
enum class ClockMode { real, virtual_time };
enum class AdapterKind { vga, ega, cga, herc, none };
// How the window and the page scale the picture to their room, in the table's order.
enum class Scale { automatic, nearest, sharp };
// Emulated refreshes at their own rate, or each held for a whole number of display refreshes.
enum class Rate { exact, display };
enum class Look { flat, crt };  // the live picture only: captures stay exact
// Pictures at the mode's own size (exact), or at 4:3 as the monitor showed them (shown).
enum class Capture { exact, shown };

// VGADEMO_SCREENSHOT's name for standard output.
inline constexpr std::string_view kStandardOutput = "-";

#include "platform/core/setting_ids.inc"

// What a setting's value is (see platform/core/settings.json).
enum class SettingKind { choice, number, size, time, file, folder };
// The few rules that take code beyond a kind, by the table's names.
enum class SettingCheck { none, bundled, window, follows_display, png, recorded_keys };

// One row of the settings' table, platform/core/settings.json (see there for what each
// member means). The parser walks it; the vgademo command, the manual page, the
// reference's table and the page's query names come from it too.
struct SettingInfo {
  std::string_view variable, option, value;
  SettingKind kind;
  std::span<const std::string_view> values;
  double lowest, highest;  // a number's or a size's range
  std::string_view unit;
  std::span<const std::string_view> extensions;
  std::optional<std::string_view> default_value;
  std::string_view default_text;
  SettingCheck check;
  std::span<const SettingId> apart;
  std::string_view browser;
  std::string_view help;  // with its default, as --help gives it
  std::string_view query;
};
// One of the vgademo command's own options (not a setting's), from the same table.
struct CommandOption {
  std::string_view option, value;
  std::span<const std::string_view> values;
  std::span<const std::string_view> programs;  // empty: every program, and demo
  std::string_view help;
};

// The table's rows, in the order of SettingId, and the command's own options; compiled
// once, in the one file the build makes from the table.
extern const std::span<const SettingInfo> kSettingTable;
extern const std::span<const CommandOption> kCommandOptions;
inline const SettingInfo& setting_info(SettingId id) {
  return kSettingTable[static_cast<std::size_t>(id)];
}

// All VGADEMO_* settings, parsed and checked. The programs never see these. The members
// start at the table's defaults (a test holds them to it), for code that makes its own.
struct Settings {
  std::filesystem::path drive_c;
  Display display = Display::headless;
  std::optional<double> speed = 1.0;  // nullopt: "max", drawing is free
  ClockMode clock = ClockMode::virtual_time;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> record;
  std::optional<int64_t> time_of_day_ns;  // nullopt: the host's clock at start
  AdapterKind adapter = AdapterKind::vga;
  uint32_t heap = 400000;
  bool vsync = true;  // the window presents in step with the display
  Scale scale = Scale::automatic;
  Rate rate = Rate::exact;
  Look look = Look::flat;
  Capture capture = Capture::exact;  // screenshots, F12 and GIFs
  std::filesystem::path shot_dir = ".";  // where F12 writes
  bool fullscreen = false;  // the window (or the page) starts fullscreen
  bool hold = false;  // the window stays on the last picture after the end, until a key
  std::optional<int64_t> start_ns;  // virtual time to start showing at; nullopt: the start
  std::optional<std::filesystem::path> keys_record;  // the program's input is written here
  std::optional<std::filesystem::path> keys_play;  // and played from here

  bool operator==(const Settings&) const = default;
};

// A bad setting: `message` is the one line to say (it names the setting and what it
// accepts, by their variables). The runner says it through report() and exits with
// kExitBadSetting; where the user gave a setting another way (an option, the page's
// address), worded() names it as the user typed it.
struct SettingsError {
  SettingsError(SettingId setting, std::string line);
  SettingId setting;  // the one refused
  std::string message;
  // The line with each setting named by `name_of`.
  std::string worded(const std::function<std::string(SettingId)>& name_of) const;

 private:
  std::string line_;  // with a mark where each setting's name goes
};

// The mark in a SettingsError's line that worded() replaces with the setting's name.
std::string setting_mark(SettingId id);
// Reads the settings from `lookup` (getenv-shaped: nullptr when unset). `no_window` says
// why no window can be opened here (no display, or a build without one), or is empty
// when one can: it decides the defaults of VGADEMO_DISPLAY and VGADEMO_CLOCK, and what a
// refused VGADEMO_DISPLAY=window says. Throws SettingsError.
Settings parse_settings(const std::function<const char*(const char*)>& lookup,
                        const std::string& no_window, const std::filesystem::path& bundled_drive);

// The name of every setting, in the table's order.
std::vector<std::string> setting_names();

// Each of `variables` (names of environment variables) that has the settings' prefix
// VGADEMO_ but is neither a setting nor a variable of the project's own scripts, with the
// one warning line to print for it, which names the nearest setting. A warning never
// stops a run.
struct MisspeltSetting {
  std::string variable;
  std::string warning;
};
std::vector<MisspeltSetting> misspelt_settings(const std::vector<std::string>& variables);

// Of `candidates`, the one fewest edits (ignoring case) from `word`; the first of equals.
// Empty when there are none.
std::string nearest_name(std::string_view word, const std::vector<std::string>& candidates);

// The settings in force (set by the runner, or by a test through reset_core).
const Settings& settings();

}  // namespace platform::core
