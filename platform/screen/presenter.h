// The presenters' common shape, inside the screen layer. start() owns them.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/vga/vga.h"

namespace platform::screen {

class Presenter : public core::RefreshListener {
 public:
  // The run is over: write what is left. False if that failed (said on stderr).
  virtual bool finish() { return true; }
  // The run ended before its start (VGADEMO_START past its end), so no refresh was
  // shown: `end` is its end, the screen it left or, ended in text mode, its last picture.
  virtual void show_end(const vga::FrameView& end) { (void)end; }
};

// The live screen (live/live.h) on this build's back end, the SDL2 window or the page, as
// `settings` ask (the clock, the speed for the title); throws OutputError when it cannot
// be opened.
std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings);

#ifdef __EMSCRIPTEN__
// The page keeps the keys of its run itself: each read is handed to it as it is made.
std::unique_ptr<dos::InputRecorder> make_page_recorder();
#endif

}  // namespace platform::screen
