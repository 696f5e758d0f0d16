/*
 * Decodes a whole GIF with giflib and replays it on one screen buffer that starts black. Each
 * image is painted over the buffer at its own offset, and a full copy is then kept as that frame,
 * so a test can ask for a pixel at any moment. Problems are reported as test failures.
 * Transparency and disposal are not applied: a frame simply overwrites its rectangle.
 */
#include "tests/platform/screen/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace recording_test {

int Gif::total_delay() const {
  return std::accumulate(frames.begin(), frames.end(), 0,
                         [](int sum, const Frame& f) { return sum + f.delay; });
}

Gif read_gif(const std::filesystem::path& path) {
  Gif out;
  int error = 0;
  // From here on the handle has to be closed on each way out.
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << path << " does not decode: " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<Rgb> screen(static_cast<size_t>(out.width) * out.height, Rgb{0, 0, 0});
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
        out.loops = true;
    }
    // Stays zero for an image without a control block, which then has a delay of 0.
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own table takes precedence over the file's shared one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map) {
      ADD_FAILURE() << path << ": frame " << i << " has no colour table";
      break;
    }
    if (d.Left + d.Width > out.width || d.Top + d.Height > out.height) {
      ADD_FAILURE() << path << ": frame " << i << " lies outside the screen";
      break;
    }
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index >= map->ColorCount) {
          ADD_FAILURE() << path << ": frame " << i << " uses colour " << index
                        << " beyond its table";
          DGifCloseFile(gif, &error);
          return Gif{};
        }
        const GifColorType c = map->Colors[index];
        screen[static_cast<size_t>(d.Top + y) * out.width + d.Left + x] = {c.Red, c.Green, c.Blue};
      }
    Frame f;
    // A copy, because the next image paints over the same buffer.
    f.screen = screen;
    f.delay = gcb.DelayTime;
    f.left = d.Left;
    f.top = d.Top;
    f.width = d.Width;
    f.height = d.Height;
    f.local_table = d.ColorMap != nullptr;
    out.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  out.valid = true;
  return out;
}

}  // namespace recording_test
