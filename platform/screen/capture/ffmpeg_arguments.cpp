// ffmpeg's command line. mp4, webm: raw 4:2:0 frames at 1280 x 960, made here, encoded on
// several threads, since the encoder is what a headless recording waits for.
//
// mp4, for sharing: H.264 High, 4:2:0 BT.709, at most 10 MB for the scroller's 36 s and
// no slower than real time on 4 cores. x264 tuned for flat pictures with hard edges
// (animation: more reference frames and B-frames, less psychovisual noise), without the
// deblocking filter, which only smears the edges of whole-colour blocks, and with
// adaptive quantisation biased to dark areas, where the bars' gradients lose most; at
// quality 19 that keeps the scroller's run within SSIM 0.916 of the exact frames in
// 9.4 MB (bench/README.md has what else was tried). The index goes before the frames
// (+faststart), so a page plays it while it loads.
//
// webm: near-lossless (constant rate factor 10) with the fastest settings.
//
// mkv, the archive: BMPs at the mode's own size stored losslessly (H.264 in RGB at
// quantiser 0: as exact as FFV1 and, here, twice as fast), with the 4:3 display aspect in
// the container.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/screen/capture/ffmpeg.h"

namespace platform::screen::ffmpeg {

namespace {

// The encoders' threads: one number on every machine, so the same run makes the same file
// (and the muxers' bit-exact mode, which leaves out the random identifier Matroska
// would write). The archive's encoder takes three: its frames come out the same on any
// number, and three is fastest on four cores for a tenth more on one (bench/README.md).
constexpr const char* kEncoderThreads = "8";
constexpr const char* kArchiveThreads = "3";

}  // namespace

std::filesystem::path find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path dir = dirs.substr(start, end - start);
    const auto candidate = (dir.empty() ? "." : dir) / program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

std::vector<std::string> arguments(const std::filesystem::path& ffmpeg,
                                   const std::string& container, const std::string& output) {
  const std::string threads = kEncoderThreads;
  std::vector<std::string> args{ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y"};
  if (container == "mkv") {
    args.insert(args.end(), {"-f", "image2pipe", "-c:v", "bmp", "-framerate", "70086/1000"});
    args.insert(args.end(), {"-i", "pipe:0", "-c:v", "libx264rgb", "-qp", "0"});
    args.insert(args.end(), {"-preset", "ultrafast", "-threads", kArchiveThreads});
    args.insert(args.end(), {"-aspect", "4:3", "-f", "matroska"});
  } else {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size});
    args.insert(args.end(), {"-framerate", "70086/1000", "-i", "pipe:0"});
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709"});
    args.insert(args.end(), {"-color_trc", "bt709", "-color_range", "tv"});
    if (container == "mp4") {
      args.insert(args.end(), {"-c:v", "libx264", "-profile:v", "high", "-preset", "fast"});
      args.insert(args.end(), {"-tune", "animation", "-crf", "19", "-aq-mode", "3"});
      args.insert(args.end(), {"-x264-params", "no-deblock=1"});
      args.insert(args.end(), {"-threads", threads, "-movflags", "+faststart", "-f", "mp4"});
    } else {
      args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "10", "-b:v", "0"});
      args.insert(args.end(), {"-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"});
      // 1280 wide takes four tile columns (each at least 256 pixels).
      args.insert(args.end(), {"-tile-columns", "2", "-threads", threads, "-f", "webm"});
    }
  }
  args.insert(args.end(), {"-fflags", "+bitexact", output});
  return args;
}

}  // namespace platform::screen::ffmpeg
