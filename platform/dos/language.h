// The language rules the programs lean on: length-prefixed strings and
// range-checked arrays.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstddef>
#include <source_location>
#include <string_view>

#include "platform/dos/run_error.h"

namespace platform::dos {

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
  // operator[] cannot take a source location, so it reports the array's own place, by
  // name: the stand-in source location of older libraries would say "operator[]".
  T& operator[](long i) {
    if (i < Lo || i > Hi) RunError(kRangeCheck, "CheckedArray");
    return items_[i - Lo];
  }
  const T& operator[](long i) const {
    if (i < Lo || i > Hi) RunError(kRangeCheck, "CheckedArray");
    return items_[i - Lo];
  }

  T* data() { return items_; }
  const T* data() const { return items_; }
  static constexpr std::size_t size() { return static_cast<std::size_t>(Hi - Lo + 1); }

 private:
  T items_[Hi - Lo + 1] = {};
};

}  // namespace platform::dos
