/*
 * Tests the dialogues that read a triangle's corners, recursion depth and colours from the
 * console, and the hand-entry drawing that builds on them. Typed lines go in through a captured
 * console; the answers come back in the program's global variables and the prompts in the captured
 * output. Those globals are shared between tests, so a fresh Probed sets them before each dialogue
 * runs. Prompts carry no newline and typed input is not echoed, so each refused number shows up as
 * one more copy of its prompt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/vga/vga.h"
#include "tests/triangles/triangles_fixture.h"

using namespace triangles;

namespace {

using namespace triangles_test;

// The dialogues' texts as the terminal shows them.
const std::string kVertexHeading =
    "Az alapháromszög csúcspontjainak megadása következik ...\n"
    "(A lehetséges értékek: 0 <= X <= 639; 0 <= Y <= 479 .)\n";
const std::string kDepthPrompt = "A rekurzió mélysége:";
const std::string kColourHeading =
    "A színek beállítása következik ...\n"
    "(A színek megadása 0-15 közötti egész számokkal történik.)\n";

// A machine past the start-up probe of a VGA: limits 639, 479, 15, graphics off.
struct Probed : Machine {
  // Entries are checked against these limits, which are set once the base is built. Colours 1, 2
  // and 3 are starting values that the colour dialogue has to replace.
  explicit Probed(const std::string& input) : Machine(input) {
    MaxX = 639;
    MaxY = 479;
    MaxColour = 15;
    LineColour = 1;
    BaseColour = 2;
    FillColour = 3;
  }
};

TEST(VertexDialogue, WritesItsTextsAndTakesTheSixCoordinatesAndTheDepth) {
  Probed m("0\n479\n639\n0\n100\n200\n3\n");
  EnterTriangle();
  EXPECT_EQ(m.console.out(), kVertexHeading + "x(1)=y(1)=x(2)=y(2)=x(3)=y(3)=" + kDepthPrompt);
  EXPECT_EQ(Point(Vertices[0].X, Vertices[0].Y), Point(0, 479));
  EXPECT_EQ(Point(Vertices[1].X, Vertices[1].Y), Point(639, 0));
  EXPECT_EQ(Point(Vertices[2].X, Vertices[2].Y), Point(100, 200));
  EXPECT_EQ(Depth, 3);
}

TEST(VertexDialogue, ValuesOutOfRangeRepeatThePromptWithoutAMessage) {
  struct Row {
    std::string name;
    std::string input;  // ends with the value taken
    int repeats;        // prompts written for this entry
    int taken;
  };
  // Each row is typed at x(1)=; the other entries then take 1, 2, 3, 4, 5 and depth 1.
  const std::vector<Row> x_rows = {
      {"X = MaxX is taken", "639\n", 1, 639},
      {"-1 and MaxX + 1 refused", "-1\n640\n7\n", 3, 7},
      {"beyond 16 bits refused, not wrapped", "65548\n-65524\n12\n", 3, 12},
      {"an empty line keeps waiting", "\n\n   \n12\n", 1, 12},
      {"the rest of the line is dropped", "12 34\n", 1, 12},
      {"hexadecimal", "$1F\n", 1, 31},
  };
  // 65548 is 65536 + 12 and -65524 is -65536 + 12, so wrapped to 16 bits both would give the 12
  // that is finally taken. X alone could not tell the difference; the three prompts show that both
  // were refused.
  for (const auto& row : x_rows) {
    Probed m(row.input + "1\n2\n3\n4\n5\n1\n");
    EnterTriangle();
    std::string prompts;
    for (int i = 0; i < row.repeats; ++i) prompts += "x(1)=";
    EXPECT_EQ(m.console.out(),
              kVertexHeading + prompts + "y(1)=x(2)=y(2)=x(3)=y(3)=" + kDepthPrompt)
        << row.name;
    EXPECT_EQ(Vertices[0].X, row.taken) << row.name;
    EXPECT_EQ(Vertices[0].Y, 1) << row.name << ": the 34 is not the next entry";
  }

  // Y: MaxY taken, MaxY + 1 refused, 639 too.
  Probed y("5\n480\n639\n479\n1\n2\n3\n4\n1\n");
  // 5 goes to x(1)=, then 480 and 639 are refused and 479 is taken, hence three y(1)= prompts. 639
  // is a legal X, so refusing it shows that Y is held to its own limit.
  EnterTriangle();
  EXPECT_EQ(y.console.out(),
            kVertexHeading + "x(1)=y(1)=y(1)=y(1)=x(2)=y(2)=x(3)=y(3)=" + kDepthPrompt);
  EXPECT_EQ(Vertices[0].Y, 479);
}

TEST(VertexDialogue, DepthTakesZeroToEightAndRefusesTheRest) {
  struct Row {
    std::string input;
    int repeats;
    int taken;
  };
  const std::vector<Row> rows = {
      {"0\n", 1, 0},
      {"8\n", 1, 8},
      {"-1\n9\n40000\n2\n", 4, 2},
  };
  // Six valid coordinates come first, so the row's input is read at the depth prompt. In the last
  // row three refusals and the accepted 2 make four prompts.
  for (const auto& row : rows) {
    Probed m("1\n2\n3\n4\n5\n6\n" + row.input);
    EnterTriangle();
    std::string prompts;
    for (int i = 0; i < row.repeats; ++i) prompts += kDepthPrompt;
    EXPECT_EQ(m.console.out(), kVertexHeading + "x(1)=y(1)=x(2)=y(2)=x(3)=y(3)=" + prompts)
        << row.input;
    EXPECT_EQ(Depth, row.taken) << row.input;
  }
}

TEST(ColourDialogue, WritesItsTextsAndSetsTheThreeColoursInOrder) {
  Probed m("4\n-1\n16\n0\n15\n");
  // 4 becomes the line colour; -1 and 16 fall outside 0 to 15 and 0 is accepted, so the base
  // colour's prompt appears three times before 15 goes to the fill.
  EnterColours();
  EXPECT_EQ(m.console.out(), kColourHeading +
                                 "A vonalak színe:"
                                 "Az alapháromszög alapszíne:"
                                 "Az alapháromszög alapszíne:"
                                 "Az alapháromszög alapszíne:"
                                 "Az alapháromszög kitöltési színe:");
  EXPECT_EQ(LineColour, 4);
  EXPECT_EQ(BaseColour, 0);
  EXPECT_EQ(FillColour, 15);
}

TEST(Dialogues, ABadEntryOrTheEndOfInputEndsTheProgramWithTheRunTimeError) {
  struct Row {
    std::string name;
    std::string input;
    void (*dialogue)();
    int code;
    std::string report;
  };
  const std::vector<Row> rows = {
      {"not a number", "abc\n", EnterTriangle, 106, "Runtime error 106 at EnterTriangle.\n"},
      {"not a number after one", "12\n3x\n", EnterTriangle, 106,
       "Runtime error 106 at EnterTriangle.\n"},
      {"end of input", "", EnterTriangle, 100, "Runtime error 100 at EnterTriangle.\n"},
      {"end of input at the depth", "1\n2\n3\n4\n5\n6\n", EnterTriangle, 100,
       "Runtime error 100 at EnterTriangle.\n"},
      {"a colour not a number", "1\nblue\n", EnterColours, 106,
       "Runtime error 106 at EnterColours.\n"},
      {"end of input at a colour", "1\n2\n", EnterColours, 100,
       "Runtime error 100 at EnterColours.\n"},
  };
  for (const auto& row : rows) {
    Probed m(row.input);
    // run_with hands back the run-time error as an exit code to compare. The limits are set again
    // inside the run, so the dialogue has them whatever starting it does to the globals.
    const int code = platform::run_with(m.settings, "triangles", [&] {
      MaxX = 639;
      MaxY = 479;
      MaxColour = 15;
      row.dialogue();
    });
    EXPECT_EQ(code, row.code) << row.name;
    EXPECT_EQ(m.console.err(), row.report) << row.name;
  }
}

TEST(HandEntry, DrawsTheEnteredTriangleInTheChosenColoursAndWaitsForAKey) {
  struct Row {
    int pattern;
    int depth;
    Pattern subdivision;  // nullptr: none
  };
  const std::vector<Row> rows = {
      {1, 2, SubdivideHalves}, {2, 1, SubdivideThirds}, {3, 3, SubdivideSkewed},
      {4, 2, nullptr},         {0, 2, nullptr},         {2, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("pattern " + std::to_string(row.pattern) + ", depth " + std::to_string(row.depth));
    Probed m("101\n40\n500\n401\n20\n300\n" + std::to_string(row.depth) + "\nkq");
    LineColour = 9;
    BaseColour = 4;
    FillColour = 12;
    // The expected fills come from running the pattern itself with graphics on. Graphics are
    // closed and the recorder is made only afterwards, so the entry under test starts with
    // graphics off and the recorded calls are its own.
    StartGraphics();
    std::vector<Points> want;
    if (row.subdivision)
      want = fills_of(row.subdivision, P(101, 40), P(500, 401), P(20, 300), row.depth);
    platform::graph::CloseGraph();

    Recording r;
    DrawEnteredTriangle(static_cast<int16_t>(row.pattern));
    const auto& calls = r.recorder.calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, 'c');
    EXPECT_EQ(calls[0].value, 9);
    EXPECT_EQ(calls[1].kind, 's');
    EXPECT_EQ(calls[1].value, 4);
    EXPECT_EQ(calls[2].kind, 'f');
    EXPECT_EQ(calls[2].points, (Points{{101, 40}, {500, 401}, {20, 300}, {101, 40}}));
    EXPECT_EQ(calls[3].kind, 's');
    EXPECT_EQ(calls[3].value, 12);
    std::vector<Points> sub;
    for (size_t i = 4; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].kind, 'f');
      sub.push_back(calls[i].points);
    }
    // For patterns 4 and 0, and for depth 0, both lists must be empty: the base triangle is drawn
    // and nothing more.
    EXPECT_EQ(sub, want);
    EXPECT_FALSE(platform::vga::adapter().graphics()) << "graphics closed after the key";
    // One key read: the second is still waiting.
    EXPECT_EQ(platform::dos::ReadKey(), 'q');
  }
}

}  // namespace
