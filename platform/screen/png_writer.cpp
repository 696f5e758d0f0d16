/*
 * Encodes a graphics frame with libpng into a temporary file, which takes the target's name only
 * after flush and close have both succeeded. A libpng error goes through on_png_error, which fills
 * the PngFailure and jumps back into write_png; there the file is closed and removed and an
 * OutputError thrown. The header chunks must be set before png_write_info, and the rows follow it.
 */
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace platform::screen {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Same folder as the target, so the rename stays within one file system; the process id keeps two
// runs apart: a.png in process 42 gives a.png.tmp-42.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  auto tmp = path;
  tmp += ".tmp-" + std::to_string(::getpid());
  return tmp;
}

// libpng's errors, kept for the one line the caller prints instead of libpng's own.
struct PngFailure {
  std::string what;
  int err = 0;  // errno as the failing write left it
};

// Must not return to libpng, hence the jump. errno is saved first, before the string assignment
// can change it.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->err = errno;
  failure->what = message ? message : "";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

void write_png(const std::filesystem::path& path, const vga::FrameView& frame) {
  if (!frame.graphics) throw OutputError("no graphics on the screen to write to " + path.string());
  const auto tmp = temporary_beside(path);
  std::unique_ptr<FILE, FileCloser> file(std::fopen(tmp.c_str(), "wb"));
  if (!file) throw OutputError("cannot write " + tmp.string() + ": " + std::strerror(errno));

  PngFailure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    throw OutputError("out of memory writing " + path.string());
  }
  // libpng reports errors by longjmp; nothing with a destructor lives between here and
  // the calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    file.reset();
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    throw OutputError("cannot write " + path.string() + ": " +
                      (failure.err != 0 ? std::strerror(failure.err) : failure.what));
  }
  // Clears any stale value, so that a nonzero errno in the handler comes from the writing below;
  // at zero, libpng's message is used.
  errno = 0;
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto rgb = rgb8_palette(frame);
  png_color palette[256];
  // Only the mode's own colours are filled and written; colours must not exceed 256.
  for (int i = 0; i < frame.colours; ++i)
    palette[i] = png_color{rgb[i].red, rgb[i].green, rgb[i].blue};
  png_set_PLTE(png, info, palette, frame.colours);
  // Pixels per unit: a pixel aspect of x:y (width:height) is y pixels per unit across
  // for x down.
  png_set_pHYs(png, info, static_cast<png_uint_32>(frame.aspect.y),
               static_cast<png_uint_32>(frame.aspect.x), PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  // Rows are packed without padding: at width 320, row 2 starts at byte 640.
  for (int y = 0; y < frame.height; ++y)
    png_write_row(
        png, const_cast<png_bytep>(frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);

  // stdio buffers the output, so a full disk may show only at the flush or close. release() keeps
  // the deleter from closing the file twice.
  const bool flushed = std::fflush(file.get()) == 0;
  const bool closed = std::fclose(file.release()) == 0;
  std::error_code ec;
  if (!flushed || !closed) {
    std::filesystem::remove(tmp, ec);
    throw OutputError("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw OutputError("cannot write " + path.string() + ": " + ec.message());
  }
}

}  // namespace platform::screen
