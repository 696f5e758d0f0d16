// The graphics library the programs draw through, with the names, argument orders and
// rules they were written against.
//
// Start-up: DetectGraph finds the adapter (VGADEMO_ADAPTER); InitGraph reads the driver
// file for the driver number, "<NAME>.BGI" in capitals, from the path it is handed (a
// backslash is put between unless the path is empty or ends in ':' or '\'), else from
// the current directory, and sets the mode. The driver file format is our own (see
// driver_file.cpp). When graphics do not start, `driver` comes back negative and
// GraphResult says why.
//
// After InitGraph: the whole screen is the viewport, clipping on; colour and solid fill
// colour GetMaxColor; solid one-pixel lines; copy mode; position (0, 0).
//
// Without graphics (before InitGraph succeeds, after CloseGraph) every operation but
// DetectGraph, InstallUserDriver, InitGraph, CloseGraph, GraphResult, GetMaxX, GetMaxY
// and PutImage writes "BGI Error: Graphics not initialized (use InitGraph)" on stderr
// and ends the program with exit code 1. PutImage then does nothing; GetMaxX and GetMaxY
// give the limits of the last mode that was on (0 before any).
//
// Every call charges the clock once through the cost model (core costs()): `call`, plus
// `pixel` for PutPixel, `line_pixel` for each pixel a line or outline sets, `fill_pixel`
// for each pixel a fill or ClearDevice sets, `image_pixel` for each pixel GetImage reads
// from the screen or PutImage writes.
//
// The refresh rule: an operation draws first and charges after, since its price is the
// pixels it set. So a refresh that falls due inside an operation (its charge brings it
// due) sees the operation done, whole, as does every refresh after it; none sees it half
// done or not begun. The same holds for every drawing call: PutPixel, Line, Rectangle,
// FillPoly, PutImage, ClearDevice.
//
// Drawing is cut at the screen's edges (the viewport is the whole screen). Colours are
// kept as given and masked to the mode's colour count when drawn.
//
// Who calls it: the programs and the video unit. It stands on vga, dos (the driver and
// font files) and core (the clock it charges).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::graph {

// Driver numbers. Detect asks InitGraph to detect the hardware itself.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t CgaDriver = 1;
inline constexpr int16_t EgaDriver = 2;
inline constexpr int16_t HercDriver = 3;
inline constexpr int16_t VgaDriver = 4;
inline constexpr int16_t kFirstUserDriver = 10;

// GraphResult codes.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNoInitGraph = -1;
inline constexpr int16_t grNotDetected = -2;
inline constexpr int16_t grFileNotFound = -3;
inline constexpr int16_t grInvalidDriver = -4;
inline constexpr int16_t grNoLoadMem = -5;
inline constexpr int16_t grFontNotFound = -8;
inline constexpr int16_t grInvalidMode = -10;
inline constexpr int16_t grError = -11;
inline constexpr int16_t grInvalidFont = -13;

// PutImage operations.
inline constexpr uint16_t CopyPut = 0;
inline constexpr uint16_t XorPut = 1;
inline constexpr uint16_t OrPut = 2;
inline constexpr uint16_t AndPut = 3;
inline constexpr uint16_t NotPut = 4;

// Line styles, thicknesses, fill patterns.
inline constexpr uint16_t SolidLn = 0;
inline constexpr uint16_t NormWidth = 1;
inline constexpr uint16_t ThickWidth = 3;
inline constexpr uint16_t EmptyFill = 0;
inline constexpr uint16_t SolidFill = 1;

struct PointType {
  int16_t X, Y;
};
static_assert(sizeof(PointType) == 4);

// A user driver's detection routine: a mode of 0 or more if the hardware suits it.
using DetectHook = int16_t (*)();

void DetectGraph(int16_t& driver, int16_t& mode);
// Registers a driver file by name (1 to 8 characters, none of them blank, '.', ':', '\'
// or '/'); returns its driver number, the same one again for a name already installed
// (whatever its case), or grError for a bad name or when the table of 10 user drivers is
// full.
int16_t InstallUserDriver(std::string_view name, DetectHook hook);
// With `driver` Detect, the user drivers' hooks are asked in the order they were
// installed (the first mode of 0 or more wins), then the hardware. A failure while
// graphics are on leaves them on as they were. A driver file that is there but that
// drive C: refuses (a FIFO, a device, a directory, a link off the drive) is one that
// cannot be read: grFileNotFound, as for none at all.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
// Back to text mode (the adapter's mode listeners see the last picture first).
void CloseGraph();
// The error of the last failed operation, grOk if none; reading it clears it.
int16_t GraphResult();

void ClearDevice();
int16_t GetMaxX();
int16_t GetMaxY();
uint16_t GetMaxColor();
// The current position: (0, 0) after InitGraph and ClearDevice.
int16_t GetX();
int16_t GetY();

void SetColor(uint16_t colour);
uint16_t GetColor();
// Styles 0 solid, 1 dotted, 2 centre, 3 dashed, 4 `pattern` (16 bits, the first pixel
// in the top bit); thickness 1 or 3. Anything else: grError, the style unchanged.
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
// EmptyFill (colour 0) or SolidFill in `colour`. Other patterns: grError, unchanged.
void SetFillStyle(uint16_t pattern, uint16_t colour);

void PutPixel(int16_t x, int16_t y, uint16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Fills the polygon of `count` points in the fill colour, then outlines it, closed, with
// the line colour and style. The fill rule is in polygon_fill.cpp: pixel centres inside
// (even-odd) or on the boundary.
void FillPoly(uint16_t count, const PointType* points);

// Buffer layout: two 16-bit words X2 - X1 and Y2 - Y1, then the pixels row by row, one
// byte each. Pixels outside the screen read as 0.
uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
// Top left at (x, y). Nothing is drawn if x or y is negative or the image's right column
// would pass GetMaxX; rows past GetMaxY are cut. `op` is CopyPut, XorPut, OrPut, AndPut
// or NotPut (the image inverted); any other draws nothing (grError).
void PutImage(int16_t x, int16_t y, const void* buffer, uint16_t op);

// Looks for the stroked font file (font 4 is "GOTH.CHR") where the driver was found, else
// the current directory; a missing font file, or one drive C: refuses, leaves the built-in
// font (grFontNotFound). Draws nothing.
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);

// ---- for tests and presenters -------------------------------------------------------------

// Sees every drawing call as it is made (once graphics are found on, before it draws;
// calls that change nothing are seen too). Tests record the calls of a routine through
// it. Not owned; reset_graph forgets it.
class Tracer {
 public:
  virtual ~Tracer() = default;
  virtual void fill_poly(uint16_t /*count*/, const PointType* /*points*/) {}
  virtual void put_pixel(int16_t /*x*/, int16_t /*y*/, uint16_t /*colour*/) {}
  virtual void line(int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/) {}
  virtual void rectangle(int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/) {}
  virtual void clear_device() {}
  virtual void get_image(int16_t /*x1*/, int16_t /*y1*/, int16_t /*x2*/, int16_t /*y2*/) {}
  virtual void put_image(int16_t /*x*/, int16_t /*y*/, uint16_t /*op*/) {}
  virtual void set_color(uint16_t /*colour*/) {}
  virtual void set_fill_style(uint16_t /*pattern*/, uint16_t /*colour*/) {}
};
void set_tracer(Tracer* tracer);

// The library's start-up (run before the program's main line) and back to power-on:
// graphics off, no user drivers, no tracer, GraphResult grOk.
void reset_graph();

}  // namespace platform::graph
