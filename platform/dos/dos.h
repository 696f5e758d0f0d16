// Run-time services of the emulated PC, as the programs call them: console, files on
// drive C:, run-time errors, the heap, delay and time of day, random numbers, and the
// language rules the programs lean on (length-prefixed strings, range-checked arrays).
//
// Failures are not returned. A failed open or read, an exhausted heap, a console entry
// that is not a number, an index out of its range: each writes the run-time error report
// "Runtime error NNN at PLACE." on stderr and ends the program with exit code NNN. PLACE
// is the routine of the program that made the failing call (taken from the call site).
//
// Paths: drive C: is the host directory VGADEMO_DRIVE_C; the current directory is C:\.
// A DOS path may use \ or /, may carry a drive letter "C:" (any other drive does not
// exist), is matched component by component whatever the case of the host names, and
// ".." never climbs above C:\.
//
// Console text inside the programs is code page 437; the terminal gets UTF-8.
//
// Who calls it: the programs and the video unit (this is the run-time library they were
// written against), the graphics library for its driver and font files, and the window
// for the keys it feeds the console. It stands on core alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace platform::dos {

// ---- run-time errors -------------------------------------------------------------------

inline constexpr uint8_t kFileNotFound = 2;
inline constexpr uint8_t kPathNotFound = 3;
inline constexpr uint8_t kTooManyOpenFiles = 4;
inline constexpr uint8_t kAccessDenied = 5;
inline constexpr uint8_t kDiskReadError = 100;
inline constexpr uint8_t kFileNotOpen = 103;
inline constexpr uint8_t kInvalidNumericFormat = 106;
inline constexpr uint8_t kDivisionByZero = 200;
inline constexpr uint8_t kRangeCheck = 201;
inline constexpr uint8_t kHeapOverflow = 203;
inline constexpr uint8_t kInvalidPointer = 204;

// Writes the report and ends the program with `code`. `where` names the routine in the
// report; the default takes the caller's.
[[noreturn]] void RunError(uint8_t code,
                           std::source_location where = std::source_location::current());

// The report's text for `code` at `place`: "Runtime error 002 at LoadFont.\n".
std::string runtime_error_report(uint8_t code, std::string_view place);

// The plain routine name of a source location ("LoadFont" from "void LoadFont()"): no
// return type, namespaces, class or parameters. A lambda reports the routine it is in; an
// operator reports its class ("CheckedArray").
std::string place_of(const std::source_location& where);

// DOS error code for a host errno from opening or reading a file: ENOENT 2, ENOTDIR 3,
// EMFILE and ENFILE 4, anything else (EACCES, EPERM, EISDIR...) 5.
uint8_t dos_error_from_errno(int err);

// ---- drive C: --------------------------------------------------------------------------

// A host file descriptor, closed when it goes.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd();
  HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
  HostFd& operator=(HostFd&& other) noexcept;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The one way a file on drive C: is opened, by every reader: the programs' own files,
// the library's driver and font files. Gives the file open for blocking reads, or the
// DOS error: 2 when the last component is missing (or the name is empty), 3 when a
// directory on the way is missing or a file (or the drive is not C:), 5 for a directory
// where the file should be, a FIFO, socket or device anywhere on the path (looked at on
// the descriptor, never waited on), and a link that leaves the drive, even to come back,
// or loops; else the host's code. Of host names that differ only in case, the exact one is taken,
// else the first in sorted order. A relative link is followed while every step of it stays on the
// drive; an absolute one names the host's tree and is refused. Each component is looked up in a
// descriptor of the directory before it, so a folder or file swapped for a link while the path is
// walked cannot lead off the drive.
struct Opened {
  HostFd fd;
  uint8_t error = 0;
};
Opened open_on_drive(std::string_view dos_path);

// How open_on_drive walks: the kernel's confined lookup (openat2, RESOLVE_BENEATH) where
// the kernel has it, else one component at a time by hand with the same outcome. Tests
// force the hand walk so both are tried.
enum class DriveWalk { kernel, by_hand };
void set_drive_walk(DriveWalk walk);
DriveWalk drive_walk();  // what is in force: by_hand where the kernel lacks openat2

// Whether two DOS names are the same name: letters compare whatever their case.
bool same_name(std::string_view a, std::string_view b);

// ---- files -----------------------------------------------------------------------------

// A file variable, read sequentially in records of a fixed size. Pascal-shaped: Assign
// names it, Reset opens it, BlockRead reads whole records, Close closes it.
struct File {
  std::string name;
  int handle = -1;
  uint16_t record_size = 128;
};

void Assign(File& f, std::string_view dos_name);
// Opens for reading (an open `f` is closed and opened again). Missing file: 2; missing
// directory: 3; more than 15 files open: 4; a directory or other non-file (a FIFO, a
// device: refused without being opened) or a link off the drive: 5; anything
// else the host refuses: its DOS code.
void Reset(File& f, uint16_t record_size,
           std::source_location where = std::source_location::current());
// Reads `count` records into `buffer`; fewer there than asked: run-time error 100 (what
// there was is in `buffer`). `f` not open: 103.
void BlockRead(File& f, void* buffer, uint16_t count,
               std::source_location where = std::source_location::current());
// `f` not open: 103.
void Close(File& f, std::source_location where = std::source_location::current());

// ---- heap ------------------------------------------------------------------------------

// `size` bytes, zero-filled, counted against VGADEMO_HEAP; more than is left: 203.
void* GetMem(uint32_t size, std::source_location where = std::source_location::current());
// Gives back the block at `p` (what GetMem counted for it, whatever `size` says); nullptr
// does nothing. A pointer GetMem did not give, or one given back already: 204.
void FreeMem(void* p, uint32_t size, std::source_location where = std::source_location::current());
uint32_t MemAvail();

// ---- time ------------------------------------------------------------------------------

// A pause of `ms` milliseconds of virtual time.
void Delay(uint16_t ms);
// The time of day, as DOS gives it.
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

// ---- random numbers ---------------------------------------------------------------------

// Seeds the random source from the time of day.
void Randomize();
// A uniform r with 0 <= r < n; 0 when n is 0.
uint16_t Random(uint16_t n);
// The seed as it stands (tests reproduce a run with it).
uint32_t random_seed();
void set_random_seed(uint32_t seed);

// ---- console ---------------------------------------------------------------------------

// Console output: bytes of code page 437, written to the terminal as UTF-8.
void Write(std::string_view cp437);
void Write(char cp437);     // one character, not its number
void Write(int32_t value);  // decimal, no leading blanks
void WriteLn(std::string_view cp437 = {});

// Reads one integer from the console: blanks and line ends before it are skipped; the
// number is one word (optional sign, then decimal digits, or '$' and hexadecimal
// digits); the rest of its line is discarded. Not a number: 106. End of input: 100.
// Values beyond 32 bits saturate, so a range check refuses them.
int32_t ReadInt(std::source_location where = std::source_location::current());

// One key, without echo: the window's keyboard while it is open, else one byte of the
// console (a terminal is put in raw mode for that read). End of input: 100. A key that
// sends a two-part code returns 0 first, as the keyboard does.
char ReadKey(std::source_location where = std::source_location::current());

// CP437 bytes -> their UTF-8 text; bell, backspace, tab, line feed and carriage return
// stay control bytes.
std::string cp437_to_utf8(std::string_view cp437);

// A keyboard that a presenter (the window) lends while it is open: returns the next key
// byte, waiting for one.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual char read_key() = 0;
};
void set_key_source(KeySource* source);

// ---- language rules ---------------------------------------------------------------------

// A length-prefixed string of at most N characters; longer values are cut to N, as an
// assignment to such a string does.
template <std::size_t N>
class ShortString {
 public:
  static_assert(N >= 1 && N <= 255);
  ShortString() = default;
  ShortString(std::string_view s) { assign(s); }  // NOLINT: assignment of a literal
  ShortString(const char* s) : ShortString(std::string_view(s)) {}  // NOLINT: as above
  ShortString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortString& operator=(const char* s) { return *this = std::string_view(s); }
  std::size_t length() const { return bytes_[0]; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_ + 1), length()}; }
  bool empty() const { return length() == 0; }

 private:
  void assign(std::string_view s) {
    const std::size_t n = s.size() < N ? s.size() : N;
    bytes_[0] = static_cast<unsigned char>(n);
    for (std::size_t i = 0; i < n; ++i) bytes_[1 + i] = static_cast<unsigned char>(s[i]);
  }
  unsigned char bytes_[N + 1] = {};
};
static_assert(sizeof(ShortString<79>) == 80, "a length byte, then the characters");

// An array declared with the index range [Lo, Hi], every access checked: outside it the
// program ends with run-time error 201, as range-checked code does.
template <typename T, long Lo, long Hi>
class CheckedArray {
 public:
  static_assert(Lo <= Hi);
  static constexpr long kLow = Lo, kHigh = Hi;

  T& at(long i, std::source_location where = std::source_location::current()) {
    if (i < Lo || i > Hi) RunError(kRangeCheck, where);
    return items_[i - Lo];
  }
  const T& at(long i, std::source_location where = std::source_location::current()) const {
    if (i < Lo || i > Hi) RunError(kRangeCheck, where);
    return items_[i - Lo];
  }
  // operator[] cannot take a source location, so it reports the array's own place.
  T& operator[](long i) { return at(i); }
  const T& operator[](long i) const { return at(i); }

  T* data() { return items_; }
  const T* data() const { return items_; }
  static constexpr std::size_t size() { return static_cast<std::size_t>(Hi - Lo + 1); }

 private:
  T items_[Hi - Lo + 1] = {};
};

// ---- reset ------------------------------------------------------------------------------

// Back to the power-on state for the core settings in force: no files open, the whole
// heap (VGADEMO_HEAP) free, no key source, seed 0.
void reset_dos();

}  // namespace platform::dos
