/*
 * Switches the emulated screen between modes, loads its DAC and hands out views of it, all over
 * one set of pixels, registers and listener lists. A program's DAC load comes in through Intr,
 * which passes BX and CX on to load_dac_block; that masks the bytes, stores them and then tells
 * the DAC listeners. Mode listeners are told while the old mode_ and pixels still stand, so one
 * can still take the old picture from frame().
 */
#include <algorithm>
#include <cstring>

#include "platform/vga/vga.h"

namespace platform::vga {

namespace {
// Monochrome and CGA high-resolution modes show their two colours, not the DAC.
constexpr Rgb6 kMonoOn{63, 63, 63};
}  // namespace

bool Adapter::set_mode(ModeId id) {
  if (id == ModeId::text) {
    set_text_mode();
    return true;
  }
  // Tested before anything else happens, so a refused mode tells no listener and leaves pixels and
  // DAC alone.
  if (!has_mode(id)) return false;
  notify_mode_change();
  mode_ = &mode_info(id);
  std::fill_n(pixels_.begin(), mode_->width * mode_->height, uint8_t{0});
  if (mode_->dac_indexed) {
    // Power-on colours: the standard 16 first, the rest black.
    dac_.fill(Rgb6{0, 0, 0});
    std::copy(kStandard16.begin(), kStandard16.end(), dac_.begin());
  }
  return true;
}

void Adapter::set_text_mode() {
  if (!graphics()) return;
  notify_mode_change();
  mode_ = &mode_info(ModeId::text);
}

void Adapter::notify_mode_change() {
  if (!graphics()) return;
  const auto listeners = mode_listeners_;
  for (ModeListener* l : listeners) l->before_mode_change();
}

void Adapter::load_dac_block(int first, int count, const uint8_t* table) {
  // The cast wraps the start: 300 means register 44. Ten registers from 250 would reach 260, so
  // they take the slower loop, which fills 250..255 and then 0..3.
  const auto start = static_cast<uint8_t>(first);
  if (count > 0 && start + count <= 256) {
    // No wrap: the registers are one run of bytes, masked sixteen at a time as one vector
    // (the scroller loads all 256 every frame).
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    uint8_t* to = reinterpret_cast<uint8_t*>(dac_.data()) + 3 * start;
    const int n = 3 * count;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
      Bytes16 sixteen;
      std::memcpy(&sixteen, table + i, 16);
      sixteen &= 63;
      std::memcpy(to + i, &sixteen, 16);
    }
    // The bytes short of a whole vector: 10 registers are 30 bytes, one vector and 14 here; 256
    // registers are 768, exactly 48 vectors.
    for (; i < n; ++i) to[i] = static_cast<uint8_t>(table[i] & 63);
  } else {
    for (int k = 0; k < count; ++k) {
      Rgb6& r = dac_[static_cast<uint8_t>(first + k)];
      r = Rgb6{static_cast<uint8_t>(table[3 * k] & 63), static_cast<uint8_t>(table[3 * k + 1] & 63),
               static_cast<uint8_t>(table[3 * k + 2] & 63)};
    }
  }
  // A count of 0 stores nothing but still reaches the listeners, who get `first` as passed, not
  // wrapped.
  if (dac_listeners_.empty()) return;
  const auto listeners = dac_listeners_;  // one may go away as it is told
  for (DacListener* l : listeners) l->after_dac_load(first, count);
}

FrameView Adapter::frame() const {
  FrameView f;
  f.graphics = graphics();
  if (!f.graphics) return f;
  f.pixels = pixels_.data();
  f.width = mode_->width;
  f.height = mode_->height;
  f.colours = mode_->colours;
  f.aspect = mode_->aspect;
  if (mode_->dac_indexed) {
    f.palette = dac_;
  } else if (mode_->colours == 16) {
    std::copy(kStandard16.begin(), kStandard16.end(), f.palette.begin());
  } else {
    // The view's palette starts all black, so only colour 1 needs setting.
    f.palette[1] = kMonoOn;
  }
  return f;
}

void Adapter::remove_mode_listener(ModeListener* l) {
  std::erase(mode_listeners_, l);
}
void Adapter::remove_dac_listener(DacListener* l) {
  std::erase(dac_listeners_, l);
}

// Listeners are dropped without being told. mode_ is null until this has run once, so it must
// precede graphics() and the size queries.
void Adapter::reset(core::AdapterKind kind) {
  kind_ = kind;
  mode_ = &mode_info(ModeId::text);
  pixels_.fill(0);
  dac_.fill(Rgb6{0, 0, 0});
  mode_listeners_.clear();
  dac_listeners_.clear();
}


void Intr(uint8_t number, Registers& regs) {
  const core::Costs& c = core::costs();
  core::Clock& clock = core::clock();
  clock.charge(c.bios_call);
  // The call is charged before this test, so an unsupported function still costs bios_call.
  if (number != 0x10 || regs.ax != 0x1012) return;
  adapter().load_dac_block(regs.bx, regs.cx, static_cast<const uint8_t*>(regs.es_dx));
  clock.charge(c.dac_register * regs.cx);
}

}  // namespace platform::vga
