// The browser build writes no files: the settings refuse VGADEMO_SCREENSHOT and
// VGADEMO_RECORD there, so these are never reached; they say so if they are.
#include "platform/screen/capture/capture.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

namespace platform::screen {

std::uintmax_t write_png(const std::filesystem::path&, const vga::FrameView&) {
  throw OutputError("the browser build writes no screenshots (the page's Save button does)");
}

std::filesystem::path write_new_png(const std::function<std::filesystem::path(int)>&,
                                    const vga::FrameView&) {
  throw OutputError("the browser build writes no screenshots (the page's Save button does)");
}

std::vector<uint8_t> png_bytes(const vga::FrameView&) {
  throw OutputError("the browser build writes no screenshots (the page's Save button does)");
}

void check_target(const std::filesystem::path&) {
  throw OutputError("the browser build writes no files");
}

std::uintmax_t write_text_file(const std::filesystem::path&, std::string_view) {
  throw OutputError("the browser build writes no files");
}

void say_written(const std::filesystem::path&, std::uintmax_t) {}

std::unique_ptr<Presenter> make_recorder(const std::filesystem::path&) {
  throw OutputError("the browser build makes no recordings");
}

}  // namespace platform::screen
