// The picture show's file reading, fed any bytes as c:\#mydemo\yot.bmp: the program's
// own main line runs on a drive that holds the bytes and the driver, as a run would.
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "picture/picture.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "video/video.h"

using namespace picture;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path drive = [] {
    const auto d = fuzz::scratch_dir() / "picture";
    kit::copy_from_disk("zq/bgi/TRI256.BGI", d);
    return d;
  }();
  kit::write_file(drive / "#mydemo/yot.bmp",
                  std::string_view(reinterpret_cast<const char*>(data), size));
  std::istringstream in;
  std::ostringstream out, err;
  const auto saved = platform::core::streams();
  platform::core::set_streams({&in, &out, &err});
  const int code = platform::run_with(kit::headless_settings(drive, std::nullopt), "picture", [] {
    VideoSupportStartUp();
    PictureMain();
  });
  platform::core::set_streams(saved);
  // The whole file there: the show; less: read past the end, and the report says where.
  const bool whole = size >= sizeof(HeaderBytes) + sizeof(PixelBytes);
  if (code != (whole ? 0 : platform::dos::kDiskReadError))
    fuzz::broken("picture ended with " + std::to_string(code) + ": " + err.str());
  if (!whole && err.str() != "Runtime error 100 at ReadPicture.\n")
    fuzz::broken("another report: " + err.str());
  return 0;
}
