// The presenters' common shape, inside the screen layer. start() owns them.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/core.h"

namespace platform::screen {

class Presenter : public core::RefreshListener {
 public:
  // The run is over: write what is left. False if that failed (said on stderr).
  virtual bool finish() { return true; }
};

// The live screen (live/live.h) on this build's back end, the SDL2 window or the page, as
// `settings` ask (the clock, the speed for the title); throws OutputError when it cannot
// be opened.
std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings);

}  // namespace platform::screen
