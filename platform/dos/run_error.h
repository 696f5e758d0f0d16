// The run-time error report and the DOS codes it carries.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace platform::dos {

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
// The same with the routine named outright, for a caller whose own name a source location
// cannot give on every compiler (an operator, under a library without the real one).
[[noreturn]] void RunError(uint8_t code, std::string_view place);

// The report's text for `code` at `place`: "Runtime error 002 at LoadFont.\n".
std::string runtime_error_report(uint8_t code, std::string_view place);

// The plain routine name of a source location ("LoadFont" from "void LoadFont()"): no
// return type, namespaces, class or parameters. A lambda reports the routine it is in; an
// operator reports its class ("CheckedArray").
std::string place_of(const std::source_location& where);

// DOS error code for a host errno from opening or reading a file: ENOENT 2, ENOTDIR 3,
// EMFILE and ENFILE 4, anything else (EACCES, EPERM, EISDIR...) 5.
uint8_t dos_error_from_errno(int err);

}  // namespace platform::dos
