// The page's events as the module reads them: one line of text each, made by the page
// from the browser's own events (web/index.html), taken apart here where every build
// and its tests reach it.
#include <array>
#include <string>
#include <utility>

#include "platform/screen/live/live.h"

namespace platform::screen::live {

namespace {

namespace kb = keyboard;

// The browser's names of the keys the keyboard tells apart; letters are Key::letter.
constexpr std::array<std::pair<std::string_view, kb::Key>, 29> kKeys{{
    {"Escape", kb::Key::escape},
    {"Tab", kb::Key::tab},
    {"Enter", kb::Key::enter},
    {"Backspace", kb::Key::backspace},
    {"F1", kb::Key::f1},
    {"F2", kb::Key::f2},
    {"F3", kb::Key::f3},
    {"F4", kb::Key::f4},
    {"F5", kb::Key::f5},
    {"F6", kb::Key::f6},
    {"F7", kb::Key::f7},
    {"F8", kb::Key::f8},
    {"F9", kb::Key::f9},
    {"F10", kb::Key::f10},
    {"F11", kb::Key::f11},
    {"F12", kb::Key::f12},
    {"Home", kb::Key::home},
    {"ArrowUp", kb::Key::up},
    {"PageUp", kb::Key::page_up},
    {"ArrowLeft", kb::Key::left},
    {"ArrowRight", kb::Key::right},
    {"End", kb::Key::end},
    {"ArrowDown", kb::Key::down},
    {"PageDown", kb::Key::page_down},
    {"Insert", kb::Key::insert},
    {"Delete", kb::Key::del},
    {"Pause", kb::Key::pause},
    {"[", kb::Key::bracket_left},
    {"]", kb::Key::bracket_right},
}};

// Shared by presses and releases: a letter is matched by range, any other key by a walk through
// kKeys. A name found in neither leaves p.key at its default, and the press is still returned.
kb::Press press_of(std::string_view flags, std::string_view key) {
  kb::Press p;
  // The length test keeps names such as "Enter" from being taken for letters by their first
  // character.
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
    p.key = kb::Key::letter;
    // Setting bit 0x20 folds case: 'A' (0x41) becomes 'a' (0x61), and 'a' stays. This holds only
    // for the letters the range test let through.
    p.letter = static_cast<char>(key[0] | 0x20);
  } else {
    for (const auto& [name, named] : kKeys)
      if (name == key) {
        p.key = named;
        break;
      }
  }
  // "-" stands for no flags; otherwise the letters count in any order, so "ca" sets both ctrl and
  // alt.
  if (flags != "-") {
    p.alt = flags.find('a') != std::string_view::npos;
    p.ctrl = flags.find('c') != std::string_view::npos;
    p.repeat = flags.find('r') != std::string_view::npos;
  }
  return p;
}

}  // namespace

std::optional<Event> page_event(std::string_view e) {
  using T = Event::Type;
  // Each call cuts the first word off e itself, so call order matters: "press ac F1" gives
  // "press", then "ac", leaving "F1". Without a space e must be emptied explicitly, as npos + 1
  // wraps to 0 and would keep the whole line.
  const auto word = [&e] {
    const size_t space = e.find(' ');
    const std::string_view w = e.substr(0, space);
    e = space == std::string_view::npos ? std::string_view() : e.substr(space + 1);
    return w;
  };
  const std::string_view what = word();
  if (what == "press") {
    const std::string_view flags = word();
    // "press a" is refused: "a" is read as the flags and no key remains.
    if (flags.empty() || e.empty()) return std::nullopt;
    return Event{T::press, press_of(flags, e)};
  }
  if (what == "release") {
    if (e.empty()) return std::nullopt;
    return Event{T::release, press_of("-", e)};
  }
  if (what == "text") {
    if (e.empty()) return std::nullopt;
    Event ours{T::text};
    // The rest is taken unsplit, so spaces within the text survive.
    ours.text = std::string(e);
    return ours;
  }
  // The words below take no argument, so "blur x" is refused.
  if (!e.empty()) return std::nullopt;
  if (what == "hidden") return Event{T::hidden};
  if (what == "visible") return Event{T::visible};
  if (what == "blur") return Event{T::focus_lost};
  return std::nullopt;
}

}  // namespace platform::screen::live
