#include <source_location>
#include <string_view>

#include "platform/dos/dos.h"
#include "triangles/triangles.h"
#include "vgademo/program.h"

namespace triangles {

using namespace platform::graph;
using namespace platform::dos;

int16_t GraphDriver, GraphMode;
int16_t MaxColour, MaxX, MaxY;
int16_t LineColour, BaseColour, FillColour;
TrianglePoints Vertices;
int16_t Depth;
int16_t PatternNo;
int16_t TriangleCount;
int16_t Choice;
std::array<PointType, 4> OutlineBuffer;

namespace {

// Writes `prompt` on the current line and reads a number until one lies in low..high.
// Numbers beyond 16 bits fall outside every range here, so they are refused too. A failed
// read is reported at the dialogue that asked.
int16_t ReadInRange(std::string_view prompt, int16_t low, int16_t high,
                    std::source_location where = std::source_location::current()) {
  // Stays 32 bits wide until the range test has passed: narrowed first, 65537 would become 1 and
  // be accepted.
  int32_t value;
  do {
    Write(prompt);
    value = ReadInt(where);
  } while (value < low || value > high);
  return static_cast<int16_t>(value);
}

// Pattern 1, 2 or 3 at Depth; any other number adds nothing.
void Subdivide(int16_t pattern, PointType P1, PointType P2, PointType P3) {
  switch (pattern) {
    case 1:
      SubdivideHalves(P1, P2, P3, Depth);
      break;
    case 2:
      SubdivideThirds(P1, P2, P3, Depth);
      break;
    case 3:
      SubdivideSkewed(P1, P2, P3, Depth);
      break;
    default:
      break;
  }
}

}  // namespace

void StartGraphics() {
  Randomize();
  DetectGraph(GraphDriver, GraphMode);
  InitGraph(GraphDriver, GraphMode, "");
}

void DrawRandomTriangle(PointType P1, PointType P2, PointType P3) {
  SetColor(Random(MaxColour));
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, Random(MaxColour));
  Depth = Random(4) + 1;
  OutlineBuffer = {P1, P2, P3, P1};
  FillPoly(4, OutlineBuffer.data());
  // Set only after the base is filled, so the subdivision draws a colour of its own, which may
  // turn out the same. Line colour and thickness stay in force for the pattern's fills.
  SetFillStyle(SolidFill, Random(MaxColour));
  PatternNo = Random(4) + 1;
  Subdivide(PatternNo, P1, P2, P3);
}

void ShowNextTriangle() {
  Vertices[0].X = Random(MaxX);
  Vertices[0].Y = Random(MaxY);
  Vertices[1].X = Random(MaxX);
  Vertices[1].Y = Random(MaxY);
  Vertices[2].X = Random(MaxX);
  Vertices[2].Y = Random(MaxY);
  DrawRandomTriangle(Vertices[0], Vertices[1], Vertices[2]);
  ++TriangleCount;
}

void RunShow() {
  StartGraphics();
  SetTextStyle(4, 0, 7);
  // TriangleCount must be below ShowEnd on entry, because the loop draws first and then tests for
  // equality: from 1 it draws 74 triangles, from 74 just one.
  do {
    ShowNextTriangle();
  } while (TriangleCount != ShowEnd);
  Delay(3000);
  CloseGraph();
}

void DrawEnteredTriangle(int16_t pattern) {
  EnterTriangle();
  StartGraphics();
  SetColor(LineColour);
  OutlineBuffer = {Vertices[0], Vertices[1], Vertices[2], Vertices[0]};
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, BaseColour);
  FillPoly(4, OutlineBuffer.data());
  SetFillStyle(SolidFill, FillColour);
  // A depth of 0 is the base triangle alone: the patterns draw at least one level.
  if (Depth >= 1) Subdivide(pattern, Vertices[0], Vertices[1], Vertices[2]);
  WaitForKey();
  CloseGraph();
}

void EnterTriangle() {
  // The literal is split after the A3 byte because a hex escape takes in every hex digit that
  // follows, and the next letter, c, is one.
  WriteLn(
      "Az alaph\xA0romsz\x94g cs\xA3"
      "cspontjainak megad\xA0sa k\x94vetkezik ...");
  Write("(A lehets\x82ges \x82rt\x82kek: 0 <= X <= ");
  Write(MaxX);
  Write("; 0 <= Y <= ");
  Write(MaxY);
  WriteLn(" .)");
  Vertices[0].X = ReadInRange("x(1)=", 0, MaxX);
  Vertices[0].Y = ReadInRange("y(1)=", 0, MaxY);
  Vertices[1].X = ReadInRange("x(2)=", 0, MaxX);
  Vertices[1].Y = ReadInRange("y(2)=", 0, MaxY);
  Vertices[2].X = ReadInRange("x(3)=", 0, MaxX);
  Vertices[2].Y = ReadInRange("y(3)=", 0, MaxY);
  Depth = ReadInRange("A rekurzi\xA2 m\x82lys\x82ge:", 0, MaxDepth);
}

void EnterColours() {
  WriteLn("A sz\xA1nek be\xA0ll\xA1t\xA0sa k\x94vetkezik ...");
  Write("(A sz\xA1nek megad\xA0sa 0-");
  Write(MaxColour);
  WriteLn(" k\x94z\x94tti eg\x82sz sz\xA0mokkal t\x94rt\x82nik.)");
  LineColour = ReadInRange("A vonalak sz\xA1ne:", 0, MaxColour);
  BaseColour = ReadInRange("Az alaph\xA0romsz\x94g alapsz\xA1ne:", 0, MaxColour);
  FillColour = ReadInRange("Az alaph\xA0romsz\x94g kit\x94lt\x82si sz\xA1ne:", 0, MaxColour);
}

void WaitForKey() {
  ReadKey();
}

void TrianglesMain(int16_t FirstChoice) {
  StartGraphics();
  TriangleCount = 1;
  MaxColour = GetMaxColor();
  LineColour = 1;
  BaseColour = 2;
  FillColour = 3;
  MaxX = GetMaxX();
  MaxY = GetMaxY();
  CloseGraph();
  bool FirstPass = true;
  do {
    Choice = 8;
    // Only the first pass takes another selector; the next sets 8 again and runs the show.
    if (FirstPass) Choice = FirstChoice;
    FirstPass = false;
    // With 9 first, this pass runs the colour dialogue, then the next takes 8, runs the show and
    // ends the loop. An unlisted selector such as 5 does nothing here and reaches the show the
    // same way.
    switch (Choice) {
      case 1:
      case 2:
      case 3:
        DrawEnteredTriangle(Choice);
        break;
      case 8:
        RunShow();
        break;
      case 9:
        EnterColours();
        break;
      default:
        break;
    }
  } while (Choice != 8);
}

// The program's entry: the front end's --action N (1, 2, 3 or 9) is its first selector,
// 8 (the show) without one.
const vgademo::Program program{TrianglesMain, "1239", 8};

}  // namespace triangles
