#include "dots/dots.h"

#include "platform/graph/graph.h"
#include "vgademo/program.h"

namespace dots {

using namespace platform::graph;
using namespace platform::dos;

int16_t GraphDriver, GraphMode;
int16_t MaxX, MaxY, MaxColour;
int16_t BoxLeft, BoxRight, BoxTop, BoxBottom;
DotArray DotX, DotY, DotDx, DotDy, DotColour;

// The arithmetic is 16-bit and unchecked, as written; every value stays far inside that
// range on any screen the library offers, so the narrowing casts never wrap in practice.
// Random takes a word: a count is handed over as its 16 bits.

void StartGraphics() {
  Randomize();
  DetectGraph(GraphDriver, GraphMode);
  InitGraph(GraphDriver, GraphMode, "");
}

void SetUpScene() {
  StartGraphics();
  MaxColour = static_cast<int16_t>(GetMaxColor());
  MaxX = GetMaxX();
  MaxY = GetMaxY();
  BoxLeft = 10;
  BoxRight = static_cast<int16_t>(MaxX - BoxLeft - 1);
  BoxTop = 10;
  BoxBottom = static_cast<int16_t>(MaxY - BoxTop - 1);

  for (int16_t i = 1; i <= DotCount; ++i) {
    do {
      DotDx[i] = static_cast<int16_t>(Random(9) - 4);
      DotDy[i] = static_cast<int16_t>(Random(9) - 4);
    } while (DotDx[i] == 0 || DotDy[i] == 0);
    DotX[i] =
        static_cast<int16_t>(BoxLeft + 1 + Random(static_cast<uint16_t>(BoxRight - BoxLeft - 1)));
    DotY[i] =
        static_cast<int16_t>(BoxTop + 1 + Random(static_cast<uint16_t>(BoxBottom - BoxTop - 1)));
    DotColour[i] = static_cast<int16_t>(1 + Random(static_cast<uint16_t>(MaxColour - 1)));
  }

  for (int16_t k = 0; k <= 9; ++k) {
    if (k % 4 <= 1)
      SetColor(1);
    else
      SetColor(2);
    Rectangle(static_cast<int16_t>(BoxLeft - k), static_cast<int16_t>(BoxTop - k),
              static_cast<int16_t>(BoxRight + k), static_cast<int16_t>(BoxBottom + k));
  }

  for (int16_t i = 1; i <= DotCount; ++i)
    PutPixel(DotX[i], DotY[i], static_cast<uint16_t>(DotColour[i]));
}

void StepDots() {
  for (int16_t i = 1; i <= DotCount; ++i) {
    PutPixel(DotX[i], DotY[i], 0);
    DotX[i] = static_cast<int16_t>(DotX[i] + DotDx[i]);
    DotY[i] = static_cast<int16_t>(DotY[i] + DotDy[i]);
    // Stepping back by twice the reversed velocity leaves the dot where it was minus its
    // old step, so it never stands on an edge and its erase never touches the border.
    if (DotX[i] <= BoxLeft || DotX[i] >= BoxRight) {
      DotDx[i] = static_cast<int16_t>(-DotDx[i]);
      DotX[i] = static_cast<int16_t>(DotX[i] + 2 * DotDx[i]);
    }
    if (DotY[i] <= BoxTop || DotY[i] >= BoxBottom) {
      DotDy[i] = static_cast<int16_t>(-DotDy[i]);
      DotY[i] = static_cast<int16_t>(DotY[i] + 2 * DotDy[i]);
    }
    PutPixel(DotX[i], DotY[i], static_cast<uint16_t>(DotColour[i]));
  }
}

void DotsMain() {
  SetUpScene();
  // Back to back: the drawing speed of the machine is the speed of the animation.
  for (int16_t Step = 1; Step <= 300; ++Step) StepDots();
  Delay(3000);
  CloseGraph();
}

// The program's entry.
const vgademo::Program program{DotsMain};

}  // namespace dots
