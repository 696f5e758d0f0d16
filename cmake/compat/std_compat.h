// Forced into every source (-include) where the compiler or its standard library is older
// than the C++20 parts the project uses: the fuzz build (clang 14 over libstdc++, which
// lacks the builtin std::source_location is made of) and the browser build (libc++ 13,
// which has neither <source_location>, std::bit_cast nor std::from_chars for double).
// Each stand-in is defined only where the library lacks the real one. The function name a
// source location gives is the plain one ("LoadFont"), which the run-time error report
// shows as it is.
#pragma once

#include <version>

#if defined(__clang__) && !defined(__cpp_lib_source_location)
#include <cstdint>

namespace std {
struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           uint_least32_t line = __builtin_LINE(),
                                           uint_least32_t column = __builtin_COLUMN()) noexcept {
    source_location s;
    s.file_ = file;
    s.function_ = function;
    s.line_ = line;
    s.column_ = column;
    return s;
  }
  constexpr source_location() noexcept = default;
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr uint_least32_t column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  uint_least32_t line_ = 0;
  uint_least32_t column_ = 0;
};
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
#include <cstring>
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace std {
// What the standard's from_chars accepts for a double in the general format: an optional
// '-', then decimal digits with an optional point and exponent, or inf / nan. No blanks,
// no '+', no hexadecimal (which strtod would take).
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (p == last || hex || *p == '+' || *p == ' ' || (*p >= '\t' && *p <= '\r'))
    return {first, errc::invalid_argument};
  const string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double d = strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (d == HUGE_VAL || d == -HUGE_VAL || d == 0))
    return {stop, errc::result_out_of_range};
  value = d;
  return {stop, errc{}};
}
}  // namespace std
#endif
