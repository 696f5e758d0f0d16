// The heart of the emulated PC: settings, virtual time, and how a program ends.
//
// Every other platform layer stands on this one. It knows no adapter, no file and no
// program; it only keeps time, holds the settings read at start-up, and carries the
// "end the program now" signal up to the runner.
//
// Virtual time: everything that takes time on the emulated PC charges the clock
// (`charge` for drawing work, priced by the cost model in costs.h and scaled by
// VGADEMO_SPEED; `wait` for pauses, never scaled). Every refresh period (1/70.086 s) of
// virtual time the refresh listeners are told, so they can look at the screen as it is
// at that moment. With the real clock the runner then sleeps until real time has caught
// up; with the virtual clock nothing ever sleeps.
//
// What it holds is one object (detail::State in core_state.h): the settings, the prices,
// the clock and the real-time pacer, all put back by reset_core.
//
// Who calls it: every other platform layer, and the runner. The programs never do: they
// see only the services the layers above offer them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::core {

// ---- settings ---------------------------------------------------------------------

enum class Display { headless, window };
enum class ClockMode { real, virtual_time };
enum class AdapterKind { vga, ega, cga, herc, none };
enum class Scale { nearest, sharp };  // how the window scales the picture

// All VGADEMO_* settings, parsed and checked. The programs never see these.
struct Settings {
  std::filesystem::path drive_c;
  Display display = Display::headless;
  std::optional<double> speed = 1.0;  // nullopt: "max", drawing is free
  ClockMode clock = ClockMode::virtual_time;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> record;
  std::optional<int64_t> time_of_day_ns;  // nullopt: the host's clock at start
  AdapterKind adapter = AdapterKind::vga;
  uint32_t heap = 400000;
  bool vsync = true;  // the window presents in step with the display
  Scale scale = Scale::nearest;
};

// A bad setting: `message` is the one line to print (it names the setting and what it
// accepts). The runner prints it and exits with kExitBadSetting.
struct SettingsError {
  std::string message;
};

// Reads the settings from `lookup` (getenv-shaped: nullptr when unset). `no_window` says
// why no window can be opened here (no display, or a build without one), or is empty
// when one can: it decides the defaults of VGADEMO_DISPLAY and VGADEMO_CLOCK, and what a
// refused VGADEMO_DISPLAY=window says. Throws SettingsError.
Settings parse_settings(const std::function<const char*(const char*)>& lookup,
                        const std::string& no_window, const std::filesystem::path& bundled_drive);

// The name of every setting, in the order parse_settings reads them. They are asked of
// parse_settings itself, so a new setting is known here as soon as it is read; for that,
// parse_settings looks every setting up whatever the others say.
std::vector<std::string> setting_names();

// Each of `variables` (names of environment variables) that has the settings' prefix
// VGADEMO_ but is neither a setting nor a variable of the project's own scripts, with the
// one warning line to print for it, which names the nearest setting. A warning never
// stops a run.
struct MisspeltSetting {
  std::string variable;
  std::string warning;
};
std::vector<MisspeltSetting> misspelt_settings(const std::vector<std::string>& variables);

// Of `candidates`, the one fewest edits (ignoring case) from `word`; the first of equals.
// Empty when there are none.
std::string nearest_name(std::string_view word, const std::vector<std::string>& candidates);

// The settings in force (set by the runner, or by a test through reset_core).
const Settings& settings();

// ---- the process's streams ----------------------------------------------------------

// Where the console reads and writes, and where errors go (stdin, stdout, stderr by
// default). Tests point them at string streams.
struct Streams {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;
};
void set_streams(Streams streams);
Streams streams();

// Says one line to the user on the error stream, as "vgademo: <line>": every message of
// the platform's own (a screenshot or recording that failed, a window that could not
// open) goes through here. The emulated program's own reports do not.
void report(std::string_view line);

// ---- exit codes and ending the program ----------------------------------------------

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoGraphics = 1;
inline constexpr int kExitInternal = 70;  // a fault of ours, not of the program
inline constexpr int kExitBadSetting = 64;
inline constexpr int kExitUserQuit = 130;

// Thrown to end the program at once with `code`; caught by the runner (or a test), which
// then does the end-of-run work (a last screenshot, closing a recording). Whatever wrote
// the message has already written it.
struct ProgramExit {
  int code;
};

[[noreturn]] void end_program(int code);

// ---- the process --------------------------------------------------------------------

inline constexpr int kExitSignalBase = 128;  // a run ended by signal N exits with 128 + N

// Makes the process safe to run in, before anything else: /dev/null opened onto any of
// fds 0 to 2 that is closed (so no report can land in a file opened later), SIGPIPE and
// SIGXFSZ ignored (a closed pipe or a file-size limit is a failed write, said as such),
// and SIGINT, SIGTERM and SIGHUP (unless ignored by whoever started us, as nohup does)
// turned into a request to stop. Called by run_program.
void guard_process();

// The signal that asked the run to stop, or 0. The clock polls it at every refresh and
// then ends the program as Esc does, with kExitSignalBase + the signal: the run's outputs
// are finished and kept. A presenter that waits outside the clock (the window while it
// holds the emulated PC still) polls it too:
//   if (const int s = core::stop_signal()) core::end_program(core::kExitSignalBase + s);
int stop_signal();
// The request as a signal handler makes it (tests).
void request_stop(int signal);

// The line a message quotes a name or value in: control bytes as \xNN, so it stays one
// line and cannot steer the terminal.
std::string printable(std::string_view text);

// ---- virtual time -------------------------------------------------------------------

using Nanos = int64_t;

inline constexpr Nanos kSecond = 1'000'000'000;
// The refresh rate is 70.086 Hz: refresh k falls at k * 10^12 / 70086 ns.
inline constexpr int64_t kRefreshMilliHertz = 70086;
Nanos refresh_time(uint64_t index);

// Told at each refresh point, in order of registration.
class RefreshListener {
 public:
  virtual ~RefreshListener() = default;
  virtual void on_refresh(uint64_t index, Nanos at) = 0;
};

// Sleeps until real time has caught up with virtual time; installed for the real clock.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void catch_up(Nanos virtual_now) = 0;
};

class Clock {
 public:
  Nanos now() const { return now_; }
  uint64_t refreshes() const { return next_refresh_index_; }

  // Drawing work, already priced and scaled (see costs()). Inline: it is on every
  // PutPixel.
  void charge(Nanos cost) {
    now_ += cost;
    if (now_ >= next_refresh_at_) fire_refreshes();
  }
  // A pause of the program's own: virtual time passes whatever the speed.
  void wait(Nanos duration) { charge(duration); }
  // charge() in two halves, for a hot path that keeps the rare half out of line: add the
  // cost and say whether a refresh is due; when it is, settle() before drawing on.
  [[nodiscard]] bool add_cost(Nanos cost) {
    now_ += cost;
    return now_ >= next_refresh_at_;
  }
  void settle() {
    if (now_ >= next_refresh_at_) fire_refreshes();
  }

  void add_listener(RefreshListener* listener);
  void remove_listener(RefreshListener* listener);
  void set_pacer(Pacer* pacer) { pacer_ = pacer; }

  void reset();

 private:
  void fire_refreshes();

  Nanos now_ = 0;
  uint64_t next_refresh_index_ = 1;  // refresh 0 is the power-on moment, never shown
  Nanos next_refresh_at_ = 0;
  std::vector<RefreshListener*> listeners_;
  Pacer* pacer_ = nullptr;
};

Clock& clock();

// The pacer of the real clock: keeps virtual time in step with real time at `rate`
// (8 while fast-forwarding). A presenter that held the emulated PC still (a pause) or
// changed the rate calls resync so the held time is not made up for afterwards.
class RealTimePacer : public Pacer {
 public:
  void catch_up(Nanos virtual_now) override;
  void set_rate(double rate);
  double rate() const { return rate_; }
  void resync();
  // When virtual time `virtual_now` is due in real time (steady_clock ns), as things
  // stand: a window with vsync asks this of the next refresh.
  int64_t due(Nanos virtual_now) const;

 private:
  double rate_ = 1.0;
  bool synced_ = false;
  Nanos virtual_origin_ = 0;
  int64_t real_origin_ = 0;  // steady_clock ns
  Nanos last_virtual_ = 0;
};
RealTimePacer& real_pacer();

// The time of day, in ns since midnight: the start value (VGADEMO_TIME or the host's
// clock at reset) plus the virtual time passed, wrapping at midnight.
int64_t time_of_day_ns();

// ---- cost model ---------------------------------------------------------------------

// What drawing costs on the emulated PC, in ns of virtual time, already scaled by
// VGADEMO_SPEED (all zero for "max"). The figures at speed 1 and how they were found are
// in costs.cpp.
struct Costs {
  Nanos call = 0;          // any graphics library call, a setter as much as a drawing
  Nanos pixel = 0;         // one PutPixel, on top of its call
  Nanos line_pixel = 0;    // each pixel a line, rectangle or outline sets
  Nanos fill_pixel = 0;    // each pixel a polygon fill or ClearDevice sets
  Nanos image_pixel = 0;   // each pixel GetImage reads or PutImage writes
  Nanos dac_register = 0;  // each DAC register the video BIOS loads
  Nanos bios_call = 0;     // entering the video BIOS
};
const Costs& costs();

// ---- reset --------------------------------------------------------------------------

// Puts the core in its power-on state with `s` in force: clock at 0, no listeners, costs
// scaled for s.speed, time of day from s.time_of_day_ns or the host's clock now. The
// streams are left as they are.
void reset_core(const Settings& s);

}  // namespace platform::core
