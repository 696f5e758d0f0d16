// The program's input as a log: every key it read and every console line its number
// reads took, each at the moment of virtual time the read was made. A run can write the
// log (VGADEMO_KEYS_RECORD, the page) and a later run be given it (VGADEMO_KEYS_PLAY), so
// a hand entry is repeated exactly: the reads take the log's entries in order, and only
// once they run out the keyboard and the console again.
// Part of dos.h, the layer's face: include that.
//
// The file is text, one entry a line (LF or CR LF):
//   vgademo keys 1                  the first line that is not blank or a comment
//   # a comment                     blank lines and lines that begin with # are skipped
//   time SECONDS                    the time of day the run began at, in seconds since
//                                   midnight (it seeds the random numbers): a run given
//                                   the log begins there too, unless VGADEMO_TIME says
//   key SECONDS CODE                a key read: CODE its byte, 0 to 255
//   line SECONDS TEXT               what one console read took (its line end included):
//                                   TEXT is the bytes after the one space, \\ \n \r \t
//                                   and \xHH standing for a backslash, LF, CR, tab, any byte
// SECONDS is the read's moment, digits with up to 9 after a point ("1.5", "0.014268"):
// whole nanoseconds, never earlier than the entry before. Any other line, a moment that
// goes back, or a file too large to be one is refused, naming its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

struct InputEntry {
  enum class Kind { key, line };
  Kind kind = Kind::key;
  int64_t at = 0;       // ns of virtual time
  std::string bytes;    // a key: its one byte; a line: what the read took
  int source_line = 0;  // where a played entry stands in its file (0: not from one)
  friend bool operator==(const InputEntry& a, const InputEntry& b) {
    return a.kind == b.kind && a.at == b.at && a.bytes == b.bytes;
  }
};

struct InputLog {
  std::optional<int64_t> time_of_day;  // ns since midnight
  std::vector<InputEntry> entries;
};

// The log's first line, and an entry or the time of day as its line (no line end).
inline constexpr std::string_view kInputLogHeader = "vgademo keys 1";
std::string input_log_line(const InputEntry& entry);
std::string input_log_time_line(int64_t time_of_day);
// The whole file: the header, a comment on the format, the time of day, the entries.
std::string input_log_text(const InputLog& log);

// A log that is no log: where and why.
struct InputLogError {
  int line = 0;  // 1-based; 0: the file as a whole
  std::string why;
};
inline constexpr size_t kLargestInputLog = 16u << 20;
// Throws InputLogError.
InputLog parse_input_log(std::string_view text);

// Told of every read the program makes, as it is made (the file a run writes, the page).
class InputRecorder {
 public:
  virtual ~InputRecorder() = default;
  // Once, as the run begins: its time of day.
  virtual void began(int64_t time_of_day) = 0;
  virtual void record(const InputEntry& entry) = 0;
};
void set_input_recorder(InputRecorder* recorder);
// What the reads take first, in order; `from` names the file in messages.
void set_input_playback(std::vector<InputEntry> entries, std::string from);

}  // namespace platform::dos
