// The emulated display adapter: its video memory, its DAC, its modes, its video BIOS.
//
// One byte per pixel in every graphics mode (the value is the colour number, masked to
// the mode's colour count by whoever draws); 256 DAC registers of 6-bit red, green,
// blue. What the graphics library draws it draws into `pixels()`; what the screen shows
// it takes from `frame()`, which resolves each colour number to the 6-bit colour it
// shows at that moment (through the DAC in the VGA's modes, the mode's fixed colours on
// the older adapters).
//
// Which modes exist depends on the adapter that VGADEMO_ADAPTER names (core settings):
// a VGA offers 320 x 200 in 256 colours and 640 x 480, 640 x 350 and 640 x 200 in 16;
// `none` offers nothing.
//
// Who calls it: the graphics library draws into it and the video unit calls its BIOS;
// the screen layer reads its frames and watches its mode changes. It stands on core alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/core.h"

namespace platform::vga {

struct Rgb6 {
  uint8_t red, green, blue;  // 0..63 each
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
static_assert(sizeof(Rgb6) == 3);
using Dac = std::array<Rgb6, 256>;
static_assert(sizeof(Dac) == 768);

// The standard 16 colours, as 6-bit intensities.
extern const std::array<Rgb6, 16> kStandard16;

// Width : height of one pixel when the whole screen is shown at 4:3 (5:6 for 320 x 200).
struct PixelAspect {
  int x, y;
};

enum class ModeId {
  text,
  vga_320x200x256,
  vga_640x480x16,
  ega_640x350x16,
  ega_640x200x16,
  cga_640x200x2,
  herc_720x348x2
};

struct ModeInfo {
  ModeId id;
  int width, height, colours;
  PixelAspect aspect;
  bool dac_indexed;  // colour numbers go through the DAC (VGA modes)
};

// The screen at one moment: a const view, valid until the next drawing call.
struct FrameView {
  bool graphics = false;
  const uint8_t* pixels = nullptr;  // width * height bytes, rows top to bottom
  int width = 0, height = 0, colours = 0;
  PixelAspect aspect{1, 1};
  std::array<Rgb6, 256> palette{};  // the colour each pixel value shows
};

// Told just before the mode changes (graphics closing, or a new mode), so the last
// picture of a mode can be saved.
class ModeListener {
 public:
  virtual ~ModeListener() = default;
  virtual void before_mode_change() = 0;
};

// Told after every block load of the DAC through the video BIOS.
class DacListener {
 public:
  virtual ~DacListener() = default;
  virtual void after_dac_load(int first, int count) = 0;
};

inline constexpr int kMaxPixels = 720 * 480;  // the largest mode any adapter offers, rounded up

class Adapter {
 public:
  core::AdapterKind kind() const { return kind_; }
  bool graphics() const { return mode_->id != ModeId::text; }
  const ModeInfo& mode() const { return *mode_; }
  int width() const { return mode_->width; }
  int height() const { return mode_->height; }

  // Sets a graphics mode of this adapter. False (nothing changes) if the adapter lacks it.
  // The screen is cleared to colour 0; a VGA mode loads the DAC's power-on colours.
  bool set_mode(ModeId id);
  void set_text_mode();
  bool has_mode(ModeId id) const;

  uint8_t* pixels() { return pixels_.data(); }
  const uint8_t* pixels() const { return pixels_.data(); }
  const Dac& dac() const { return dac_; }

  // The video BIOS's "load a block of DAC registers": `count` registers from `first`,
  // three bytes each (red, green, blue) from `table`; the register index wraps at 256 as
  // the DAC's address register does. Components are taken to 6 bits as the DAC does.
  void load_dac_block(int first, int count, const uint8_t* table);

  FrameView frame() const;

  void add_mode_listener(ModeListener* l) { mode_listeners_.push_back(l); }
  void remove_mode_listener(ModeListener* l);
  void add_dac_listener(DacListener* l) { dac_listeners_.push_back(l); }
  void remove_dac_listener(DacListener* l);

  void reset(core::AdapterKind kind);

 private:
  void notify_mode_change();

  core::AdapterKind kind_ = core::AdapterKind::vga;
  const ModeInfo* mode_ = nullptr;
  std::array<uint8_t, kMaxPixels> pixels_{};
  Dac dac_{};
  std::vector<ModeListener*> mode_listeners_;
  std::vector<DacListener*> dac_listeners_;
};

// The adapter of the layer's state (a VGA in text mode until the first reset).
Adapter& adapter();
// Back to power-on with `kind` as the adapter: text mode, black DAC, no listeners.
void reset_vga(core::AdapterKind kind);

const ModeInfo& mode_info(ModeId id);

// ---- the video BIOS, as a program reaches it ------------------------------------------

// The registers of a software interrupt call. ES:DX is a far address; here a pointer.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const void* es_dx = nullptr;
};

// Software interrupt `number`. Only the video BIOS (10h) function AX = 1012h, "set a
// block of DAC registers" (BX first register, CX count, ES:DX the table), is there;
// anything else does nothing. Charges the clock for the call and each register.
void Intr(uint8_t number, Registers& regs);

}  // namespace platform::vga
