/*
 * Checks how graphics start and stop, from detecting the adapter to what a call does once graphics
 * are off. A case builds a Machine for the adapter and drive C: it needs, makes public graph
 * calls, and reads the outcome from the driver and mode variables, GraphResult, the adapter and
 * the captured console. InitGraph writes its error code into the driver variable, so that variable
 * has to be set again before another try. GraphResult forgets a failure once read, so the order of
 * reads matters. Calls that may end the run go through exit_code_of, where -1 means the run went
 * on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::kNotInitialised;
using graph_test::Machine;
using graph_test::pixel;
using graph_test::PrintTo;
using platform::core::AdapterKind;
using testkit::exit_code_of;

// Reads a real driver file from the bundled disk, so that a case can lay the same bytes at
// whatever place or under whatever name it is testing.
std::string bundled(const char* relative) {
  return testkit::read_file(testkit::bundled_disk() / relative);
}

// ---- detection --------------------------------------------------------------------------

struct Detection {
  // Becomes the suffix of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  AdapterKind kind;
  int16_t driver, mode;
  // The last valid coordinates, each one less than the size in pixels: 639 stands for a width of
  // 640.
  int16_t max_x, max_y;
  uint16_t max_colour;
};

// The fixture holds no Machine of its own because the adapter to build comes from the parameter,
// which the test body reads first.
class DetectTable : public testing::TestWithParam<Detection> {};

// The numbers DetectGraph fills in are handed straight to InitGraph, which must accept them and
// leave them unchanged. The empty path makes it look in the current directory, where this Machine
// has the bundled files.
TEST_P(DetectTable, FindsTheAdapterAndStartsItsModeFromTheBundledFiles) {
  const Detection& c = GetParam();
  Machine m(c.kind);
  // No row expects mode 99, so a DetectGraph that left the variable alone would be noticed.
  int16_t driver = 99, mode = 99;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, c.driver);
  EXPECT_EQ(mode, c.mode);

  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, c.driver);
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GetMaxX(), c.max_x);
  EXPECT_EQ(GetMaxY(), c.max_y);
  EXPECT_EQ(GetMaxColor(), c.max_colour);
  // GetMaxX and the adapter are asked separately, so the limits the program sees cannot drift from
  // the mode really set.
  EXPECT_EQ(platform::vga::adapter().width(), c.max_x + 1);
  EXPECT_EQ(platform::vga::adapter().height(), c.max_y + 1);
}

// Colour limits are the highest number, not the count: 15 for sixteen colours and 1 for two.
INSTANTIATE_TEST_SUITE_P(
    Adapters, DetectTable,
    testing::Values(Detection{"Vga", AdapterKind::vga, VgaDriver, 2, 639, 479, 15},
                    Detection{"Ega", AdapterKind::ega, EgaDriver, 1, 639, 349, 15},
                    Detection{"Cga", AdapterKind::cga, CgaDriver, 0, 639, 199, 1},
                    Detection{"Herc", AdapterKind::herc, HercDriver, 0, 719, 347, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers both ways to detect: DetectGraph by itself, and InitGraph given Detect. Both put the same
// code in driver, and the second also leaves it for GraphResult.
TEST(Detect, NoAdapterGivesMinusTwoAndInitGraphFailsTheSame) {
  Machine m(AdapterKind::none);
  int16_t driver = 7, mode = 7;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, grNotDetected);
  // Pins the number itself, since a program may compare with -2 and not with the constant.
  EXPECT_EQ(driver, -2);

  // The failed detection left -2 in driver; without this reset InitGraph would take that as a
  // driver number and report grInvalidDriver instead.
  driver = Detect;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, grNotDetected);
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

// A detection hook that accepts: the number it returns becomes the mode to start in.
int16_t HookSaysMode1() {
  return 1;
}
// A detection hook that declines: -1 sends detection on to the next hook, or to the hardware when
// none is left.
int16_t hook_says_no() {
  return -1;
}

// The adapter here could also run the VGA driver, so getting tri256 shows that hooks come before
// hardware. NOPE is installed first and has no driver file; its refusal must move on to the next
// hook, not end the search with an error.
TEST(Detect, AsksTheUserDriversHooksFirstThenTheHardware) {
  Machine m;
  const int16_t refusing = InstallUserDriver("NOPE", &hook_says_no);
  const int16_t tri = InstallUserDriver("tri256", &HookSaysMode1);
  EXPECT_EQ(refusing, kFirstUserDriver);
  EXPECT_EQ(tri, kFirstUserDriver + 1);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "c:\\zq\\bgi");
  EXPECT_EQ(driver, tri);
  // Mode went in as 0, so the 1 can only have come from the hook.
  EXPECT_EQ(mode, 1);
  // 319 and 255 tell the tri256 mode from the VGA driver's own 639 and 15.
  EXPECT_EQ(GetMaxX(), 319);
  EXPECT_EQ(GetMaxColor(), 255);
}

// With its one hook refusing, detection ends at the same driver and mode the table above expects
// for a plain VGA.
TEST(Detect, HooksThatRefuseLeaveTheHardware) {
  Machine m;
  InstallUserDriver("tri256", &hook_says_no);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, VgaDriver);
  EXPECT_EQ(mode, 2);
}

// ---- user drivers -----------------------------------------------------------------------

TEST(InstallUserDriver, NumbersEachNameOnceWhateverItsCase) {
  // A repeated name gives back its old number and uses no new slot: tri256 takes the first, TRI256
  // finds it again, and svga gets the second. A null hook is accepted.
  Machine m;
  EXPECT_EQ(InstallUserDriver("tri256", nullptr), kFirstUserDriver);
  EXPECT_EQ(InstallUserDriver("TRI256", nullptr), kFirstUserDriver);
  EXPECT_EQ(InstallUserDriver("svga", nullptr), kFirstUserDriver + 1);
  EXPECT_EQ(InstallUserDriver("tri256", nullptr), kFirstUserDriver);
  EXPECT_EQ(GraphResult(), grOk);
}

// A name must be one to eight characters with no path, drive, space or extension, and the table
// holds ten names.
TEST(InstallUserDriver, RefusesBadNamesAndAFullTable) {
  Machine m;
  for (const char* bad : {"", "NINECHARS", "..\\X", "c:X", "A B", "A.BGI"}) {
    EXPECT_EQ(InstallUserDriver(bad, nullptr), grError) << '"' << bad << '"';
    // Reading the result clears it, so each bad name has to set the error afresh to pass.
    EXPECT_EQ(GraphResult(), grError);
  }
  // D0 still gets the first number, which shows that the refused names above used up no slots.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(InstallUserDriver("D" + std::to_string(i), nullptr), kFirstUserDriver + i);
  // The eleventh name is refused, but the names already installed are still looked up, so a full
  // table blocks new names only.
  EXPECT_EQ(InstallUserDriver("ONEMORE", nullptr), grError);
  EXPECT_EQ(InstallUserDriver("D3", nullptr), kFirstUserDriver + 3) << "a known name still works";
}

// ---- finding the driver file ---------------------------------------------------------------

struct Lookup {
  // One layout of drive C: and one path given to InitGraph, with the outcome expected from the
  // pair.
  const char* name;
  std::vector<const char*> files;  // where TRI256.BGI lies on C:
  const char* path;
  // Checked against GraphResult, and on failure also against driver, which InitGraph overwrites
  // with the same code.
  int16_t result;
};

// The layout differs by row, so the Machine is built in the test body, after the row is known.
class DriverLookup : public testing::TestWithParam<Lookup> {};

// The search tries the directory named by the path, then the current directory, and nothing else.
// The Machine starts without the bundled files, so the only driver files are those the row lays
// down.
TEST_P(DriverLookup, PathThenCurrentDirectory) {
  const Lookup& c = GetParam();
  Machine m(AdapterKind::vga, false);
  for (const char* f : c.files) m.drive.write(f, bundled("zq/bgi/TRI256.BGI"));
  int16_t driver = InstallUserDriver("tri256", nullptr), mode = 1;
  InitGraph(driver, mode, c.path);
  EXPECT_EQ(GraphResult(), c.result);
  // On success driver keeps the number it was installed under. On failure it holds the error code,
  // and the adapter must not have been left in a graphics mode.
  if (c.result == grOk) {
    EXPECT_EQ(driver, kFirstUserDriver);
    EXPECT_TRUE(platform::vga::adapter().graphics());
  } else {
    EXPECT_EQ(driver, c.result);
    EXPECT_FALSE(platform::vga::adapter().graphics());
  }
}

// The first rows vary how the path is spelled: a backslash is put in after c:\zq\bgi but not after
// a path ending in a backslash or colon. The next rows need the fallback to the current directory.
// In the last ones neither place holds the file; with path c:\zq, for example, it lies one level
// too deep for both tries.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverLookup,
    testing::Values(
        Lookup{"BackslashAdded", {"zq/bgi/TRI256.BGI"}, "c:\\zq\\bgi", grOk},
        Lookup{"EndsInBackslash", {"zq/bgi/TRI256.BGI"}, "c:\\zq\\bgi\\", grOk},
        Lookup{"NamesMatchWhateverTheirCase", {"Zq/BGI/tri256.bgi"}, "C:\\ZQ\\bgi", grOk},
        Lookup{"EndsInColon", {"TRI256.BGI"}, "c:", grOk},
        Lookup{"RelativePath", {"zq/bgi/TRI256.BGI"}, "zq\\bgi", grOk},
        Lookup{"EmptyIsTheCurrentDirectory", {"TRI256.BGI"}, "", grOk},
        Lookup{"FallsBackToTheCurrentDirectory", {"TRI256.BGI"}, "c:\\zq\\bgi", grOk},
        Lookup{"FallsBackWhenThePathDoesNotExist", {"TRI256.BGI"}, "c:\\nowhere", grOk},
        Lookup{"EmptyDoesNotSearchSubdirectories", {"zq/bgi/TRI256.BGI"}, "", grFileNotFound},
        Lookup{"OnlyTheDirectoryNamed", {"zq/bgi/TRI256.BGI"}, "c:\\zq", grFileNotFound},
        Lookup{"NoFileAnywhere", {}, "c:\\zq\\bgi", grFileNotFound},
        Lookup{"OtherDrive", {"zq/bgi/TRI256.BGI"}, "d:\\zq\\bgi", grFileNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// A driver file there that drive C: refuses is not looked past (a good one waits in the
// current directory): it is a driver that cannot be read, and graphics do not start. A
// refused font file is a missing font. Neither ends the run.
TEST(DriverLookup, AFileTheDriveRefusesIsNoDriverAndNoFont) {
  // Four things that can stand under the file's name without being a readable file on the drive.
  enum class Put { directory, fifo, link_off_the_drive, looping_link };
  for (const Put put : {Put::directory, Put::fifo, Put::link_off_the_drive, Put::looping_link}) {
    for (const bool font : {false, true}) {
      SCOPED_TRACE(testing::Message() << "case " << int(put) << (font ? " font" : " driver"));
      Machine m(AdapterKind::vga, false);
      // Holds the target of the link that leaves the drive. The target is a good driver file, so
      // following the link would start graphics and fail the case.
      testkit::TempDir outside;
      // Good copies of the driver and font wait in the current directory. A search that went past
      // the refused file would find them, and the expected errors would not appear.
      m.drive.write("TRI256.BGI", bundled("zq/bgi/TRI256.BGI"));
      m.drive.write("GOTH.CHR", "font");
      const std::filesystem::path at =
          m.drive.path() / (font ? "zq/bgi/GOTH.CHR" : "zq/bgi/TRI256.BGI");
      // Makes the directories above the name only, because the name itself must still be free for
      // the directory, pipe or link.
      std::filesystem::create_directories(at.parent_path());
      // The font cases need a working driver in this directory, since the font is looked for first
      // where the driver was found.
      if (font) m.drive.write("zq/bgi/TRI256.BGI", bundled("zq/bgi/TRI256.BGI"));
      if (put == Put::directory) std::filesystem::create_directory(at);
      if (put == Put::fifo) {
        // An ordinary blocking open of a pipe for reading waits for a writer, and none comes here,
        // so an implementation that simply opened the file would hang the test.
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      }
      if (put == Put::link_off_the_drive)
        std::filesystem::create_symlink(outside.write("x", bundled("zq/bgi/TRI256.BGI")), at);
      // Two links in the same directory point at each other, so resolving either one can only end
      // in an error.
      if (put == Put::looping_link) {
        std::filesystem::create_symlink("loop", at);
        std::filesystem::create_symlink(at.filename(), at.parent_path() / "loop");
      }
      int16_t driver = InstallUserDriver("tri256", nullptr), mode = 1;
      const int code = exit_code_of([&] {
        InitGraph(driver, mode, "c:\\zq\\bgi");
        // Reading the result here also clears it, so the check after SetTextStyle sees that call's
        // own outcome.
        EXPECT_EQ(GraphResult(), font ? grOk : grFileNotFound);
        if (!font) return;
        // Font 4 is the one kept in GOTH.CHR.
        SetTextStyle(4, 0, 7);
        EXPECT_EQ(GraphResult(), grFontNotFound);
      });
      EXPECT_EQ(code, -1) << "the run ended";
      if (!font) {
        EXPECT_EQ(driver, grFileNotFound);
      }
      // Graphics are on in exactly the font cases: a missing font does not undo a good start.
      EXPECT_EQ(platform::vga::adapter().graphics(), font);
      EXPECT_EQ(m.console.err(), "");
    }
  }
}

// The next graphics call after a refused driver file is the one that ends the run.
TEST(DriverLookup, ARefusedDriverFileEndsTheRunAtTheNextGraphicsCall) {
  // A directory in the driver file's place is enough to have it refused. InitGraph returns
  // normally; it is ClearDevice that finds graphics off, prints the error line and ends the run
  // with code 1.
  Machine m(AdapterKind::vga, false);
  std::filesystem::create_directories(m.drive.path() / "zq/bgi/TRI256.BGI");
  int16_t driver = InstallUserDriver("tri256", nullptr), mode = 1;
  const int code = exit_code_of([&] {
    InitGraph(driver, mode, "c:\\zq\\bgi");
    ClearDevice();
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(m.console.err(), kNotInitialised);
}

// A file that is found but cannot be understood gives grInvalidDriver, not grFileNotFound, and the
// good copy in the current directory is not tried.
TEST(DriverLookup, AMalformedFileStopsTheSearchAndLeavesGraphicsOff) {
  Machine m(AdapterKind::vga, false);
  m.drive.write("zq/bgi/TRI256.BGI", "vgademo graphics driver 1\ndriver TRI256\n");
  m.drive.write("TRI256.BGI", bundled("zq/bgi/TRI256.BGI"));
  int16_t driver = InstallUserDriver("tri256", nullptr), mode = 1;
  InitGraph(driver, mode, "c:\\zq\\bgi");
  EXPECT_EQ(driver, grInvalidDriver);
  EXPECT_EQ(GraphResult(), grInvalidDriver);
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

// Detection picks the driver, but its file is still checked by content: EGA's file under VGA's
// name must not be accepted.
TEST(DriverLookup, TheDetectedDriversFileToo) {
  Machine m(AdapterKind::vga, false);
  m.drive.write("VGA.BGI", bundled("EGA.BGI"));  // the wrong driver's file
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, grInvalidDriver);
}

// ---- modes --------------------------------------------------------------------------------

struct ModeCase {
  // One driver and mode that InitGraph must turn down on the given adapter.
  const char* name;
  AdapterKind kind;
  int16_t driver, mode;
  // Expected both in driver and from GraphResult.
  int16_t result;
};

class ModeTable : public testing::TestWithParam<ModeCase> {};

// The bundled driver files are present here, so a row fails for its numbers or its adapter and not
// for a file that cannot be found.
TEST_P(ModeTable, AModeTheDriverOrTheAdapterLacksFails) {
  const ModeCase& c = GetParam();
  Machine m(c.kind);
  // Only the first user driver's number is installed on demand. The row with the number after it
  // relies on that one staying free.
  int16_t driver = c.driver == kFirstUserDriver ? InstallUserDriver("tri256", nullptr) : c.driver;
  int16_t mode = c.mode;
  InitGraph(driver, mode, "c:\\zq\\bgi");
  EXPECT_EQ(driver, c.result);
  EXPECT_EQ(GraphResult(), c.result);
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

// Mode 1 of tri256 works on a VGA, so the first four rows fail for the adapter alone, while mode 0
// fails for the driver. A known driver on the wrong adapter counts as a bad mode; only a number
// with no driver behind it gives grInvalidDriver.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTable,
    testing::Values(
        ModeCase{"Tri256OnEga", AdapterKind::ega, kFirstUserDriver, 1, grInvalidMode},
        ModeCase{"Tri256OnCga", AdapterKind::cga, kFirstUserDriver, 1, grInvalidMode},
        ModeCase{"Tri256OnHerc", AdapterKind::herc, kFirstUserDriver, 1, grInvalidMode},
        ModeCase{"Tri256OnNone", AdapterKind::none, kFirstUserDriver, 1, grInvalidMode},
        ModeCase{"Tri256ModeZero", AdapterKind::vga, kFirstUserDriver, 0, grInvalidMode},
        ModeCase{"VgaHighOnEga", AdapterKind::ega, VgaDriver, 2, grInvalidMode},
        ModeCase{"VgaModeThree", AdapterKind::vga, VgaDriver, 3, grInvalidMode},
        ModeCase{"HercOnVga", AdapterKind::vga, HercDriver, 0, grInvalidMode},
        ModeCase{"NoSuchDriver", AdapterKind::vga, 7, 0, grInvalidDriver},
        ModeCase{"UninstalledUserDriver", AdapterKind::vga, kFirstUserDriver + 1, 0,
                 grInvalidDriver},
        ModeCase{"NegativeDriver", AdapterKind::vga, grNotDetected, 0, grInvalidDriver}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- state after InitGraph, and again ---------------------------------------------------

TEST(InitGraph, DefaultsThenCloseAndStartAgain) {
  // First checks the defaults, then spoils them, closes, starts again and checks that they are
  // back.
  Machine m;
  graph_test::start_tri256();
  EXPECT_EQ(GetColor(), 255);
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
  // Solid one-pixel lines in colour GetMaxColor, a solid fill in GetMaxColor.
  Line(10, 5, 20, 5);
  // Row 5 is coloured and rows 4 and 6 are not, so the line is one pixel thick.
  EXPECT_EQ(pixel(10, 5), 255);
  EXPECT_EQ(pixel(15, 5), 255);
  EXPECT_EQ(pixel(15, 4), 0);
  EXPECT_EQ(pixel(15, 6), 0);
  const PointType box[] = {{30, 30}, {40, 30}, {40, 40}, {30, 40}};
  // The drawing colour is changed to 7 so that the 255 inside the box can only come from the
  // fill's own default.
  SetColor(7);
  FillPoly(4, box);
  EXPECT_EQ(pixel(35, 35), 255);

  // Left set on purpose across CloseGraph, so that the second start has something to put back.
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, 3);
  CloseGraph();
  EXPECT_FALSE(platform::vga::adapter().graphics());
  CloseGraph();  // nothing to close: no effect, no error
  EXPECT_EQ(m.console.err(), "");

  // No second InstallUserDriver is needed: the number stays good after CloseGraph.
  int16_t driver = kFirstUserDriver, mode = 1;
  InitGraph(driver, mode, "c:\\zq\\bgi");
  ASSERT_EQ(driver, kFirstUserDriver);
  EXPECT_TRUE(platform::vga::adapter().graphics());
  EXPECT_EQ(pixel(15, 5), 0) << "a fresh screen";
  EXPECT_EQ(GetColor(), 255);
  FillPoly(4, box);
  EXPECT_EQ(pixel(35, 35), 255) << "fill back to its default";
  EXPECT_EQ(pixel(35, 39), 255);
  // The box's lower edge runs along y = 40, so a thick line left over from before would have
  // coloured row 41 too.
  EXPECT_EQ(pixel(35, 41), 0) << "lines back to one pixel";
}

// The request is refused before anything is switched: the old mode's limit and the pixel drawn
// before the call both survive, and only driver and the result report the failure.
TEST(InitGraph, AFailureWhileGraphicsAreOnLeavesThemAsTheyWere) {
  Machine m;
  graph_test::start_tri256();
  PutPixel(3, 4, 9);
  int16_t driver = HercDriver, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, grInvalidMode);
  EXPECT_TRUE(platform::vga::adapter().graphics());
  EXPECT_EQ(GetMaxX(), 319);
  EXPECT_EQ(pixel(3, 4), 9);
}

// The drive has no driver files, so InitGraph fails. The first read returns that failure and sets
// the result back to grOk for the second.
TEST(GraphResult, TellsEachFailureOnce) {
  Machine m(AdapterKind::vga, false);
  EXPECT_EQ(GraphResult(), grOk);
  int16_t driver = VgaDriver, mode = 2;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grFileNotFound);
  EXPECT_EQ(GraphResult(), grOk);
}

// These two calls are allowed with graphics off. They give 0 until a first start, and after
// CloseGraph they keep the limits of the mode that was closed.
TEST(GetMaxXY, WithoutGraphicsTheLastModesLimits) {
  Machine m;
  EXPECT_EQ(GetMaxX(), 0);
  EXPECT_EQ(GetMaxY(), 0);
  graph_test::start_detected();
  CloseGraph();
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  EXPECT_EQ(m.console.err(), "");
}

// ---- without graphics -------------------------------------------------------------------

struct Call {
  // An operation that needs graphics, wrapped without arguments so that one test body can run them
  // all.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*call)();
};

// Global because the table's lambdas cannot capture a buffer. The 4 by 4 image needs 4 bytes of
// header and 16 of pixels in a 256-colour mode, 20 of the 64.
uint8_t g_image[64];

// The arguments must also be good with graphics on, because the test that closes graphics first
// makes each call once while they are still running.
const Call kNeedGraphics[] = {
    {"ClearDevice", [] { ClearDevice(); }},
    {"GetMaxColor", [] { GetMaxColor(); }},
    {"GetX", [] { GetX(); }},
    {"SetColor", [] { SetColor(1); }},
    {"GetColor", [] { GetColor(); }},
    {"SetLineStyle", [] { SetLineStyle(SolidLn, 0, ThickWidth); }},
    {"SetFillStyle", [] { SetFillStyle(SolidFill, 1); }},
    {"PutPixel", [] { PutPixel(1, 1, 1); }},
    {"GetPixel", [] { GetPixel(1, 1); }},
    {"Line", [] { Line(0, 0, 5, 5); }},
    {"Rectangle", [] { Rectangle(0, 0, 5, 5); }},
    {"FillPoly",
     [] {
       const PointType p[] = {{0, 0}, {5, 0}, {0, 5}};
       FillPoly(3, p);
     }},
    {"ImageSize", [] { ImageSize(0, 0, 3, 3); }},
    {"GetImage", [] { GetImage(0, 0, 3, 3, g_image); }},
    {"SetTextStyle", [] { SetTextStyle(4, 0, 7); }},
};

// Runs each operation with graphics off for three reasons: not started, failed to start, and
// closed.
class WithoutGraphics : public testing::TestWithParam<Call> {};

TEST_P(WithoutGraphics, BeforeInitGraphTheErrorLineAndExitOne) {
  Machine m;
  EXPECT_EQ(exit_code_of(GetParam().call), 1);
  EXPECT_EQ(m.console.err(), kNotInitialised);
  // The message belongs on the error stream alone.
  EXPECT_EQ(m.console.out(), "");
}

// A failed start must leave the same state as no start at all, so the message and the code do not
// change.
TEST_P(WithoutGraphics, AfterAFailedInitGraphTheSame) {
  Machine m(AdapterKind::none);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(exit_code_of(GetParam().call), 1);
  EXPECT_EQ(m.console.err(), kNotInitialised);
}

TEST_P(WithoutGraphics, AfterCloseGraphTheSame) {
  Machine m;
  graph_test::start_tri256();
  GetParam().call();  // fine while graphics are on
  CloseGraph();
  EXPECT_EQ(exit_code_of(GetParam().call), 1);
  EXPECT_EQ(m.console.err(), kNotInitialised);
}

INSTANTIATE_TEST_SUITE_P(Operations, WithoutGraphics, testing::ValuesIn(kNeedGraphics),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the table: operations that neither end the run nor print when graphics are
// off. This suite may share the fixture's name because GoogleTest registers the parameterised one
// as Operations/WithoutGraphics.
TEST(WithoutGraphics, TheExemptOperationsWorkQuietly) {
  Machine m;
  int16_t driver = 0, mode = 0;
  // The smallest image: width and height are stored less one, so four zero bytes mean 1 by 1,
  // followed by a single pixel of colour 7.
  const uint8_t image[] = {0, 0, 0, 0, 7};
  const int code = exit_code_of([&] {
    DetectGraph(driver, mode);
    InstallUserDriver("tri256", nullptr);
    GraphResult();
    GetMaxX();
    GetMaxY();
    PutImage(0, 0, image, CopyPut);
    CloseGraph();
  });
  EXPECT_EQ(code, -1);
  EXPECT_EQ(m.console.err(), "");
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

// Goes through run_with instead of exit_code_of, to show that the code reaches the caller of a
// whole run and that the body is left at SetColor.
TEST(WithoutGraphics, AWholeRunEndsWithCodeOne) {
  testkit::TempDir drive;
  testkit::CapturedConsole console;
  bool went_on = false;
  const int code = platform::run_with(testkit::headless_settings(drive.path()), "graph", [&] {
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");  // no driver file on this drive
    SetColor(3);
    went_on = true;
  });
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(went_on);
  EXPECT_EQ(console.err(), kNotInitialised);
}

// ---- fonts --------------------------------------------------------------------------------

struct Font {
  // One layout of font files on C: and the font number asked for.
  const char* name;
  std::vector<const char*> files;
  // The number passed to SetTextStyle, not an index into files.
  uint16_t font;
  int16_t result;
};

class FontLookup : public testing::TestWithParam<Font> {};

// Finding a font must not touch the screen, so the pixels are checked as well as the result.
TEST_P(FontLookup, WhereTheDriverWasFoundElseTheCurrentDirectoryAndNothingDrawn) {
  const Font& c = GetParam();
  Machine m;
  // Four letters of text pass as a font, so these rows test where the file is looked for and not
  // what is in it.
  for (const char* f : c.files) m.drive.write(f, "font");
  graph_test::start_tri256();
  // Brings each pixel to 0, so the count below comes to the full 64000 only if SetTextStyle drew
  // nothing.
  ClearDevice();
  SetTextStyle(c.font, 0, 7);
  EXPECT_EQ(GraphResult(), c.result);
  const auto& a = platform::vga::adapter();
  EXPECT_EQ(std::count(a.pixels(), a.pixels() + 320 * 200, 0), 320 * 200);
  EXPECT_EQ(m.console.err(), "");
}

// Font 4 needs GOTH.CHR in one of the two places; a copy one directory up, or another font's file,
// does not count. Font 0 needs no file. Font 11 is refused for its number even though a font file
// is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontLookup,
    testing::Values(Font{"BesideTheDriver", {"zq/bgi/GOTH.CHR"}, 4, grOk},
                    Font{"InTheCurrentDirectory", {"GOTH.CHR"}, 4, grOk},
                    Font{"Missing", {}, 4, grFontNotFound},
                    Font{"ElsewhereIsMissing", {"zq/GOTH.CHR"}, 4, grFontNotFound},
                    Font{"AnotherFontsFileIsNotIt", {"zq/bgi/THIN.CHR"}, 4, grFontNotFound},
                    Font{"BuiltInNeedsNoFile", {}, 0, grOk},
                    Font{"NoSuchFont", {"zq/bgi/GOTH.CHR"}, 11, grInvalidFont}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
