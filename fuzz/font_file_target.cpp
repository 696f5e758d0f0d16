// The scroller's file reading, fed any bytes as Chars.bin: its start-up (driver, font,
// text) and its first frames, which draw glyphs of the font read, run on a drive that
// holds the bytes and the driver, as a run would.
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "scroller/scroller.h"
#include "video/video.h"

using namespace scroller;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path drive = [] {
    const auto d = fuzz::scratch_dir() / "font";
    kit::copy_from_disk("zq/bgi/TRI256.BGI", d);
    return d;
  }();
  kit::write_file(drive / "Chars.bin", std::string_view(reinterpret_cast<const char*>(data), size));
  std::istringstream in;
  std::ostringstream out, err;
  const auto saved = platform::core::streams();
  platform::core::set_streams({&in, &out, &err});
  const int code = platform::run_with(kit::headless_settings(drive, std::nullopt), "scroller", [] {
    VideoSupportStartUp();
    ScrollerStartUp();
    // Far enough for speed changes, a pause and a move of the copy strip.
    while (FrameNo <= 300) DrawFrame();
  });
  platform::core::set_streams(saved);
  const bool whole = size >= sizeof(FontTable);
  if (code != (whole ? 0 : platform::dos::kDiskReadError))
    fuzz::broken("scroller ended with " + std::to_string(code) + ": " + err.str());
  if (!whole && err.str() != "Runtime error 100 at LoadFont.\n")
    fuzz::broken("another report: " + err.str());
  return 0;
}
