// F12's screenshot: where it goes and under which name. The live run calls it on the key.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/core.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

namespace platform::screen {

void take_numbered_screenshot(const std::string& program) {
  const vga::FrameView frame = vga::adapter().frame();
  if (!frame.graphics) {
    core::report("screenshot: the screen is in text mode, there is no picture to write");
    return;
  }
  const core::Settings& settings = core::settings();
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(settings.shot_dir, ec);
  // Without an absolute path the configured folder is used as it stands.
  if (ec) dir = settings.shot_dir;
  std::filesystem::path name;
  for (int n = 1;; ++n) {
    char text[16];
    // Three digits are a minimum: 7 gives -007.png and 1000 gives -1000.png, which still fits the
    // buffer.
    std::snprintf(text, sizeof text, "-%03d.png", n);
    name = (dir / (program + text)).lexically_normal();
    // A failed lookup counts as a free name, leaving write_png to report the trouble. The search
    // ends at 9999, and that name is used even when taken.
    if (!std::filesystem::exists(name, ec) || n == 9999) break;
  }
  try {
    std::vector<uint8_t> storage;
    write_png(name, as_captured(frame, settings.capture, storage));
    core::report("screenshot " + core::printable(name.string()));
  } catch (const OutputError& e) {
    core::report(std::string("screenshot: ") + e.what());
  }
}

}  // namespace platform::screen
