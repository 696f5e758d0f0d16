// VGADEMO_RECORD=*.gif: the run at 50 frames a second of virtual time.
//
// GIF delays count in 1/100 s and viewers slow down anything shorter than 2/100 s, so one
// sample every 20 ms plays at true speed. A frame that shows what the one before it
// showed only lengthens that one's delay. Each frame encodes the smallest rectangle
// holding every pixel whose colour changed, pixel values as they are in video memory,
// with a local colour table when the DAC no longer matches the global one (the colours
// of the first frame). A GIF has one size: should a later mode have another, the
// recording ends there, complete, and finish() says so.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/screen/capture/output_file.h"
#include "platform/screen/capture/recording.h"

namespace platform::screen {

namespace {

constexpr core::Nanos kSamplePeriod = core::kSecond / 50;
constexpr int kCentisecondsPerSample = 2;
constexpr uint64_t kMaxSamplesPerFrame = 65535 / kCentisecondsPerSample;  // a 16-bit delay

// GIF colour tables hold a power of two entries, 2 at least.
int table_size(int colours) {
  int n = 2;
  while (n < colours) n *= 2;
  return n;
}

struct Table {
  int size = 0;
  std::array<Rgb8, 256> rgb{};
  friend bool operator==(const Table& a, const Table& b) {
    return a.size == b.size && std::equal(a.rgb.begin(), a.rgb.begin() + a.size, b.rgb.begin());
  }
};

Table table_of(const Frame& p) {
  Table t;
  t.size = table_size(p.colours);
  std::copy_n(p.rgb.begin(), t.size, t.rgb.begin());
  return t;
}

struct MapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using Map = std::unique_ptr<ColorMapObject, MapDeleter>;

Map make_map(const Table& t) {
  GifColorType colours[256];
  for (int i = 0; i < t.size; ++i) colours[i] = {t.rgb[i].red, t.rgb[i].green, t.rgb[i].blue};
  Map m(GifMakeMapObject(t.size, colours));
  if (!m) throw OutputError("out of memory for a GIF colour table");
  return m;
}

// A frame waiting for its delay, known only once a different frame comes (or the end).
struct Pending {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::optional<Table> local;  // none: the global table
  uint64_t samples = 0;
};

class GifWriter final : public Recording {
 public:
  static int write_to_file(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    const size_t n = std::fwrite(bytes, 1, static_cast<size_t>(length), self->out_.stream());
    if (n != static_cast<size_t>(length) && self->write_errno_ == 0)
      self->write_errno_ = errno != 0 ? errno : EIO;
    return static_cast<int>(n);
  }

  // Begun now, so an unwritable place is said before the run, not after it.
  explicit GifWriter(const std::filesystem::path& path)
      : Recording(path, kSamplePeriod, core::settings().capture), out_(path) {
    std::setvbuf(out_.stream(), nullptr, _IOFBF, 1 << 20);
  }
  ~GifWriter() override { abandon(); }

 protected:
  void add(const Frame& p) override { step(p, true); }
  void add_last(const Frame& p) override { step(p, false); }

  void close(bool empty) override {
    if (empty) {
      abandon();
      return;
    }
    write_pending();
    int error = 0;
    const int rc = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (rc != GIF_OK) fail_with(error);
    out_.commit();
    committed(out_.size());
    if (!size_change_.empty()) throw OutputError(size_change_);
  }

  void abandon() override {
    if (gif_) {
      int error = 0;
      EGifCloseFile(gif_, &error);
      gif_ = nullptr;
    }
    out_.abandon();
  }

  uint64_t frames() const override { return written_; }

 private:
  // A write that failed says what the host said; giflib's own words otherwise.
  [[noreturn]] void fail_with(int gif_error) {
    if (gif_error == E_GIF_ERR_WRITE_FAILED && write_errno_ != 0) out_.fail(write_errno_);
    const char* why = GifErrorString(gif_error);
    throw OutputError("cannot write " + shown(path()) + ": " + (why ? why : "GIF error"));
  }
  void check(int rc) {
    if (rc != GIF_OK) fail_with(gif_->Error);
  }

  void begin(const Frame& p) {
    width_ = p.width;
    height_ = p.height;
    global_ = table_of(p);
    canvas_.assign(static_cast<size_t>(width_) * height_, Rgb8{});
    int error = 0;
    gif_ = EGifOpen(this, write_to_file, &error);
    if (!gif_) fail_with(error);
    EGifSetGifVersion(gif_, true);
    const Map map = make_map(global_);
    check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, map.get()));
    // Loop for ever, as shared demos do.
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
    const GifByteType loop[3] = {1, 0, 0};
    check(EGifPutExtensionBlock(gif_, 3, loop));
    check(EGifPutExtensionTrailer(gif_));
  }

  void step(const Frame& p, bool is_sample) {
    if (!size_change_.empty()) return;
    const size_t count = static_cast<size_t>(p.width) * p.height;
    // Most samples of a held picture are the same bytes as the last: no pixel to compare.
    if (gif_ && p.width == width_ && p.height == height_ && p.rgb == last_rgb_ &&
        std::equal(p.pixels, p.pixels + count, last_pixels_.begin())) {
      if (is_sample) ++pending_.samples;
      return;
    }
    last_pixels_.assign(p.pixels, p.pixels + count);
    last_rgb_ = p.rgb;
    const bool first = gif_ == nullptr;
    if (first) {
      begin(p);
    } else if (p.width != width_ || p.height != height_) {
      std::ostringstream why;
      why << "the screen changed from " << width_ << " x " << height_ << " to " << p.width << " x "
          << p.height << " and a GIF holds one size: " << shown(path()) << " ends at the change";
      size_change_ = why.str();
      return;
    }

    // The rectangle of pixels whose colour changed (all of it for the first frame).
    const uint8_t mask = static_cast<uint8_t>(table_size(p.colours) - 1);
    int left = width_, right = -1, top = height_, bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = p.pixels + static_cast<size_t>(y) * width_;
      const Rgb8* shown = canvas_.data() + static_cast<size_t>(y) * width_;
      int x0 = 0;
      if (!first)
        while (x0 < width_ && p.rgb[row[x0] & mask] == shown[x0]) ++x0;
      if (x0 == width_) continue;
      int x1 = width_ - 1;
      if (!first)
        while (p.rgb[row[x1] & mask] == shown[x1]) --x1;
      left = std::min(left, x0);
      right = std::max(right, x1);
      top = std::min(top, y);
      bottom = y;
    }
    if (right < 0) {
      if (is_sample) ++pending_.samples;
      return;
    }

    if (!first) write_pending();
    Pending next;
    next.left = left;
    next.top = top;
    next.width = right - left + 1;
    next.height = bottom - top + 1;
    next.indices.resize(static_cast<size_t>(next.width) * next.height);
    for (int y = 0; y < next.height; ++y) {
      const uint8_t* from = p.pixels + static_cast<size_t>(top + y) * width_ + left;
      uint8_t* to = next.indices.data() + static_cast<size_t>(y) * next.width;
      Rgb8* shown = canvas_.data() + static_cast<size_t>(top + y) * width_ + left;
      for (int x = 0; x < next.width; ++x) {
        to[x] = from[x] & mask;
        shown[x] = p.rgb[to[x]];
      }
    }
    const Table table = table_of(p);
    if (!(table == global_)) next.local = table;
    next.samples = 1;
    pending_ = std::move(next);
  }

  void write_pending() {
    uint64_t samples = pending_.samples;
    const uint64_t now = std::min(samples, kMaxSamplesPerFrame);
    write_image(pending_, now);
    samples -= now;
    // Held longer than one delay can say: one unchanged pixel carries the rest.
    while (samples > 0) {
      const uint64_t more = std::min(samples, kMaxSamplesPerFrame);
      Pending hold;
      hold.width = hold.height = 1;
      hold.indices = {0};
      hold.local = Table{2, {canvas_[0], canvas_[0]}};
      write_image(hold, more);
      samples -= more;
    }
  }

  void write_image(Pending& f, uint64_t samples) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = static_cast<int>(samples * kCentisecondsPerSample);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    Map local;
    if (f.local) {
      local = make_map(*f.local);
    } else if (gif_->Image.ColorMap) {
      // giflib keeps a copy of the last local table and drops it, unfreed, when an image
      // comes without one.
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    check(EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, local.get()));
    for (int y = 0; y < f.height; ++y)
      check(EGifPutLine(gif_, f.indices.data() + static_cast<size_t>(y) * f.width, f.width));
    ++written_;
  }

  OutputFile out_;
  int write_errno_ = 0;  // of the first write that failed
  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  Table global_;
  std::vector<Rgb8> canvas_;          // what a viewer shows once the pending frame is drawn
  std::vector<uint8_t> last_pixels_;  // the last picture handed in
  std::array<Rgb8, 256> last_rgb_{};
  Pending pending_;
  uint64_t written_ = 0;
  std::string size_change_;
};

}  // namespace

std::unique_ptr<Presenter> make_gif_writer(const std::filesystem::path& path) {
  return std::make_unique<GifWriter>(path);
}

}  // namespace platform::screen
