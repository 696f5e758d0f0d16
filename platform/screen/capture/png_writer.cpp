/*
 * Turns a palette-indexed screen frame into a PNG, either in memory or in a file that takes its
 * final name only once complete. The public functions refuse a text-mode frame, then share
 * encode_png, which runs libpng against the output its caller installs: a byte vector or an
 * OutputFile's stream. A libpng failure jumps back into encode_png and comes out as an Encoded
 * value with details in PngFailure; the callers turn that into an OutputError once libpng's state
 * is freed.
 */
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/screen/capture/output_file.h"
#include "platform/screen/screen.h"

namespace platform::screen {

namespace {

// libpng's errors, kept for the one line the caller prints instead of libpng's own.
struct PngFailure {
  std::string what;
  int err = 0;  // errno as the failing write left it
};

// Saves errno first, before copying the text can change it, then jumps to encode_png's setjmp;
// libpng does not allow an error handler to return.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  failure->err = errno;
  failure->what = message ? message : "";
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The header, palette, pixel aspect and rows of `frame`; libpng's output is set up.
void put_png(png_structp png, png_infop info, const vga::FrameView& frame) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto rgb = rgb8_palette(frame);
  png_color palette[256];
  for (int i = 0; i < frame.colours; ++i)
    palette[i] = png_color{rgb[i].red, rgb[i].green, rgb[i].blue};
  png_set_PLTE(png, info, palette, frame.colours);
  const PngResolution r = png_resolution(frame.aspect);
  // With the unit unknown, only the ratio of r.across to r.down means anything to a reader.
  png_set_pHYs(png, info, r.across, r.down, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(
        png, const_cast<png_bytep>(frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width));
  png_write_end(png, nullptr);
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no exception through libpng
  }
}

// A vector has nothing to flush, but a null here would make libpng fall back on its stdio flush,
// which would treat the vector pointer as a FILE*.
void no_flush(png_structp) {}

enum class Encoded { done, no_memory, failed };

// `frame` as a PNG through the output `set_output(png)` gives libpng; what failed is in
// `failure`. libpng reports errors by longjmp: nothing with a destructor is made between
// the setjmp and the calls after it.
template <class SetOutput>
Encoded encode_png(const vga::FrameView& frame, PngFailure& failure, SetOutput set_output) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    return Encoded::no_memory;
  }
  // Gives 0 at first and 1 when on_png_error jumps here; png and info were set before it and do
  // not change after, so both can still be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Encoded::failed;
  }
  set_output(png);
  put_png(png, info, frame);
  png_destroy_write_struct(&png, &info);
  return Encoded::done;
}

}  // namespace

std::vector<uint8_t> png_bytes(const vga::FrameView& frame) {
  if (!frame.graphics) throw OutputError("no graphics on the screen to write");
  std::vector<uint8_t> bytes;
  PngFailure failure;
  switch (encode_png(frame, failure, [&](png_structp png) {
    png_set_write_fn(png, &bytes, append_bytes, no_flush);
  })) {
    case Encoded::no_memory:
      throw OutputError("out of memory making a PNG");
    case Encoded::failed:
      throw OutputError("cannot make a PNG: " + failure.what);
    case Encoded::done:
      break;
  }
  return bytes;
}

namespace {

// `frame` as a PNG into `out`, which then commits by `commit`.
void write_png_into(OutputFile& out, const vga::FrameView& frame,
                    const std::function<void(OutputFile&)>& commit) {
  const std::filesystem::path& path = out.target();
  PngFailure failure;
  switch (encode_png(frame, failure, [&](png_structp png) {
    // Cleared so that a non-zero failure.err comes from a step after this one; if it stays 0,
    // libpng's own message is shown instead.
    errno = 0;
    png_init_io(png, out.stream());
  })) {
    case Encoded::no_memory:
      throw OutputError("out of memory writing " + shown(path));
    case Encoded::failed:
      out.abandon();
      if (failure.err != 0) out.fail(failure.err);
      throw OutputError("cannot write " + shown(path) + ": " + failure.what);
    case Encoded::done:
      break;
  }
  // A full disk may show only here, when the commit flushes what stdio still holds.
  commit(out);
}

}  // namespace

std::uintmax_t write_png(const std::filesystem::path& path, const vga::FrameView& frame) {
  if (!frame.graphics) throw OutputError("no graphics on the screen to write to " + shown(path));
  OutputFile out(path);
  write_png_into(out, frame, [](OutputFile& o) { o.commit(); });
  return out.size();
}

// name_of(1) only places the temporary file and names it in errors; commit_new counts from 1 again
// and may settle on a later name, so the result is read from out.target(). With 1 and 2 taken,
// that is name_of(3).
std::filesystem::path write_new_png(const std::function<std::filesystem::path(int)>& name_of,
                                    const vga::FrameView& frame) {
  const std::filesystem::path first = name_of(1);
  if (!frame.graphics) throw OutputError("no graphics on the screen to write to " + shown(first));
  OutputFile out(first);
  write_png_into(out, frame, [&](OutputFile& o) { o.commit_new(name_of); });
  return out.target();
}

}  // namespace platform::screen
