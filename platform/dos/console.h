// The console: code page 437 text out, integers and keys in.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace platform::dos {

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
  // The program waits for a line of the console (true), or has it (false).
  virtual void waiting_for_line(bool /*waiting*/) {}
};
void set_key_source(KeySource* source);

}  // namespace platform::dos
