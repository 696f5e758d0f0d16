// make_icon OUT_DIR HEADER SHOT[:ZOOM]...: vgademo's icon, made from the programs' own
// screenshots: each shown at 4:3 as the monitor showed it, a square cut from it, and the
// four (or however many are given) side by side in a square, two a row. The square is the
// middle of the picture, or with ZOOM a square 1/ZOOM as tall where the picture is least
// black (the scroller's one line of text on black). Writes the
// hicolor theme's PNGs (OUT_DIR/NxN/apps/vgademo.png at the usual sizes) and HEADER, the
// window's icon as RGBA bytes for SDL.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kWindowSize = 64;

struct Image {
  int width = 0, height = 0;
  std::vector<double> rgba;  // 0..255, row by row
  double* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const double* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Image read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path.string() + ": " + image.message);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
    throw std::runtime_error(path.string() + ": " + image.message);
  Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgba.assign(bytes.begin(), bytes.end());
  return out;
}

// How much of source cell [i, i+1) falls in output cell j of `n` over [from, from+length),
// of the `extent` cells there are; each output cell's weights add up to 1.
std::vector<std::vector<std::pair<int, double>>> weights(double from, double length, int n,
                                                         int extent) {
  std::vector<std::vector<std::pair<int, double>>> out(n);
  const double step = length / n;
  for (int j = 0; j < n; ++j) {
    const double a = from + j * step, b = a + step;
    const int first = std::max(0, static_cast<int>(std::floor(a)));
    const int end = std::min(extent, static_cast<int>(std::ceil(b)));
    double total = 0;
    for (int i = first; i < end; ++i) {
      const double w = std::min<double>(b, i + 1) - std::max<double>(a, i);
      if (w > 0) {
        out[j].push_back({i, w});
        total += w;
      }
    }
    for (auto& [i, w] : out[j]) w /= total;
  }
  return out;
}

struct Shot {
  Image image;
  int zoom = 1;
};

// How much of the picture in [left, left+width) x [top, top+height) is not black.
double lit(const Image& image, int left, int top, int width, int height) {
  double sum = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      const double* p = image.at(x, y);
      sum += p[0] + p[1] + p[2];
    }
  return sum;
}

// A square of `shot` as the 4:3 monitor shows it, averaged down to n x n.
Image square(const Shot& shot, int n) {
  const Image& image = shot.image;
  // Shown at 4:3, a pixel is as tall as width * 3/4 / height pixels are wide.
  const int height = image.height / shot.zoom;
  const int width = image.width * 3 / 4 / shot.zoom;
  int left = (image.width - width) / 2, top = (image.height - height) / 2;
  if (shot.zoom > 1) {
    double best = -1;
    for (int y = 0; y + height <= image.height; y += 2)
      for (int x = 0; x + width <= image.width; x += 4)
        if (const double l = lit(image, x, y, width, height); l > best) {
          best = l;
          left = x;
          top = y;
        }
  }
  const auto across = weights(left, width, n, image.width);
  const auto down = weights(top, height, n, image.height);
  Image out{n, n, std::vector<double>(static_cast<size_t>(n) * n * 4, 0.0)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      for (const auto& [sy, wy] : down[y])
        for (const auto& [sx, wx] : across[x])
          for (int c = 0; c < 4; ++c) out.at(x, y)[c] += image.at(sx, sy)[c] * wx * wy;
  return out;
}

// The shots two a row in a `size` square; an odd one out is centred on its row.
Image mosaic(const std::vector<Shot>& shots, int size) {
  const int columns = shots.size() > 1 ? 2 : 1;
  const int rows = static_cast<int>((shots.size() + columns - 1) / columns);
  const int tile = size / std::max(columns, rows);
  Image out{size, size, std::vector<double>(static_cast<size_t>(size) * size * 4, 0.0)};
  const int top = (size - rows * tile) / 2;
  for (size_t i = 0; i < shots.size(); ++i) {
    const int row = static_cast<int>(i) / columns;
    const int in_row = std::min<int>(columns, static_cast<int>(shots.size()) - row * columns);
    const int left = (size - in_row * tile) / 2 + static_cast<int>(i) % columns * tile;
    const Image t = square(shots[i], tile);
    for (int y = 0; y < tile; ++y)
      for (int x = 0; x < tile; ++x) std::copy_n(t.at(x, y), 4, out.at(left + x, top + row * tile + y));
  }
  return out;
}

std::vector<uint8_t> bytes_of(const Image& image) {
  std::vector<uint8_t> out(image.rgba.size());
  std::transform(image.rgba.begin(), image.rgba.end(), out.begin(), [](double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  });
  return out;
}

void write_png(const fs::path& path, const Image& image) {
  fs::create_directories(path.parent_path());
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGBA;
  const auto bytes = bytes_of(image);
  if (!png_image_write_to_file(&out, path.c_str(), 0, bytes.data(), 0, nullptr))
    throw std::runtime_error(path.string() + ": " + out.message);
}

void write_header(const fs::path& path, const Image& image) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Made by tools/icon/make_icon from the programs' screenshots: vgademo's icon for\n"
         "// the window, "
      << image.width << " x " << image.height << ", RGBA bytes row by row.\n"
      << "#pragma once\n\ninline constexpr int kWindowIconSize = " << image.width << ";\n"
      << "inline constexpr unsigned char kWindowIconRgba[] = {";
  const auto bytes = bytes_of(image);
  for (size_t i = 0; i < bytes.size(); ++i)
    out << (i % 16 == 0 ? "\n   " : "") << ' ' << static_cast<int>(bytes[i]) << ',';
  out << "\n};\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icon OUT_DIR HEADER SHOT.png[:ZOOM]...\n";
    return 2;
  }
  try {
    std::vector<Shot> shots;
    for (int i = 3; i < argc; ++i) {
      std::string path = argv[i];
      int zoom = 1;
      if (const auto colon = path.rfind(':'); colon != std::string::npos) {
        zoom = std::stoi(path.substr(colon + 1));
        path.resize(colon);
        if (zoom < 1) throw std::runtime_error("a zoom is 1 or more: " + std::string(argv[i]));
      }
      shots.push_back({read_png(path), zoom});
    }
    const fs::path dir = argv[1];
    for (const int size : kSizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      write_png(dir / name / "apps/vgademo.png", mosaic(shots, size));
    }
    write_header(argv[2], mosaic(shots, kWindowSize));
  } catch (const std::exception& e) {
    std::cerr << "make_icon: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
