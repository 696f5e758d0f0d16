#include "video/video.h"

#include <cmath>

#include "platform/graph/graph.h"
#include "platform/vga/vga.h"

using namespace platform::graph;

platform::dos::ShortString<79> BgiPath;

namespace {

// Serves autodetection only, which nothing in the system asks for while this driver is
// installed; it says "not this hardware".
int16_t DetectTri256() {
  int16_t driver = 0, mode = 0;
  DetectGraph(driver, mode);
  return -1;
}

// The language's Round: halves away from zero.
uint8_t RoundToByte(double value) {
  return static_cast<uint8_t>(std::round(value));
}

}  // namespace

void VideoSupportStartUp() {
  BgiPath = "";
}

void OpenGraphics(int16_t mode) {
  // The library may write back into both; what comes back is ignored.
  int16_t graphDriver = InstallUserDriver("tri256", &DetectTri256);
  int16_t graphMode = mode;
  InitGraph(graphDriver, graphMode, BgiPath.view());
  ClearDevice();
}

void CloseGraphics() {
  CloseGraph();
}

void SetDacBlock(uint8_t first, const Palette& palette) {
  platform::vga::Registers regs;
  regs.ax = 0x1012;
  regs.bx = first;
  regs.cx = 256;
  regs.es_dx = palette.data();
  platform::vga::Intr(0x10, regs);
}

void MakeGradient(RgbTriple& target, RgbTriple from, RgbTriple to, int16_t count) {
  if (count > 255) count = 255;
  // Real division by zero is a run-time error in the language, not an infinity.
  if (count == 0) platform::dos::RunError(platform::dos::kDivisionByZero);
  const double stepRed = (int16_t(to.Red) - int16_t(from.Red)) / double(count);
  const double stepGreen = (int16_t(to.Green) - int16_t(from.Green)) / double(count);
  const double stepBlue = (int16_t(to.Blue) - int16_t(from.Blue)) / double(count);
  RgbTriple* run = &target;
  for (int16_t i = 1; i <= count - 2; ++i) {
    run[i].Red = RoundToByte(from.Red + i * stepRed);
    run[i].Green = RoundToByte(from.Green + i * stepGreen);
    run[i].Blue = RoundToByte(from.Blue + i * stepBlue);
    // The ends are set in the same pass, so a run of 2 or less gets none of them.
    if (i == 1) {
      run[0] = from;
      run[count - 1] = to;
    }
  }
}
