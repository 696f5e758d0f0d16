// The mp4 made for sharing, on the scroller's whole run: its size, its profile, its index
// before its frames, and how near it stays to the exact frames of the archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command writes on stdout and stderr together.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    ::pclose(p);
  }
  return text;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> boxes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> names;
  for (;;) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint64_t size = (uint64_t{head[0]} << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    names.emplace_back(reinterpret_cast<char*>(head + 4), 4);
    uint64_t header = 8;
    if (size == 1) {
      unsigned char large[8];
      if (!in.read(reinterpret_cast<char*>(large), 8)) break;
      size = 0;
      for (unsigned char b : large) size = size << 8 | b;
      header = 16;
    }
    if (size < header) break;  // 0: to the end
    in.seekg(static_cast<std::streamoff>(size - header), std::ios::cur);
  }
  return names;
}

// The whole run twice over (the mkv takes a second, the mp4 several on many cores) and
// SSIM over its 2526 frames at 1280 x 960: some 20 s of the suite, side by side with the
// rest.
TEST(SharingMp4, TheScrollersWholeRunFitsTenMegabytesNearTheExactFrames) {
  if (!have("ffmpeg") || !have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  testkit::TempDir dir;
  const auto mp4 = dir.path() / "run.mp4", mkv = dir.path() / "run.mkv";
  testkit::RunningProgram video({"scroller", {{"VGADEMO_RECORD", mp4.string()}}});
  testkit::RunningProgram archive({"scroller", {{"VGADEMO_RECORD", mkv.string()}}});
  const auto a = archive.finish(std::chrono::seconds(300));
  const auto v = video.finish(std::chrono::seconds(300));
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(v.exit_code, 0) << v.err;

  EXPECT_LE(std::filesystem::file_size(mp4), 10'000'000u) << "what a chat message takes";

  const std::string stream = output_of(
      "ffprobe -v error -select_streams v:0 -show_entries "
      "stream=codec_name,profile,pix_fmt,color_space,color_primaries,color_transfer,"
      "width,height,r_frame_rate -of default=noprint_wrappers=1 '" + mp4.string() + "'");
  for (const char* want : {"codec_name=h264", "profile=High\n", "pix_fmt=yuv420p",
                           "color_space=bt709", "color_primaries=bt709", "color_transfer=bt709",
                           "width=1280", "height=960", "r_frame_rate=35043/500"})
    EXPECT_NE(stream.find(want), std::string::npos) << want << " in\n" << stream;

  const auto order = boxes(mp4);
  const auto at = [&](const char* name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  ASSERT_LT(at("moov"), static_cast<long>(order.size()));
  ASSERT_LT(at("mdat"), static_cast<long>(order.size()));
  EXPECT_LT(at("moov"), at("mdat")) << "the index first, so it plays while it loads";

  // Both in RGB, each decoded with its own matrix: the mp4 as BT.709 studio range, the
  // archive as the RGB it is, scaled to 1280 x 960 by nearest neighbour.
  const std::string ssim = output_of(
      "ffmpeg -hide_banner -nostats -i '" + mp4.string() + "' -i '" + mkv.string() +
      "' -lavfi \"[0:v]scale=in_color_matrix=bt709:in_range=tv:"
      "flags=neighbor+accurate_rnd+full_chroma_int,format=gbrp[a];"
      "[1:v]scale=1280:960:flags=neighbor,format=gbrp[b];[a][b]ssim\" -f null -");
  const auto all = ssim.find("All:");
  ASSERT_NE(all, std::string::npos) << ssim;
  EXPECT_GE(std::stod(ssim.substr(all + 4)), 0.913) << ssim;
}

}  // namespace
