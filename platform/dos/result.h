// What an opener or a reader gives back: its value, or the code that says why there is
// none. The one result type of the drive, the library's file lookup and its driver files.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>

namespace platform::dos {

// `value` is good only when `error` is Code{} (0, or none); otherwise it is left empty.
template <typename T, typename Code = uint8_t>
struct Result {
  T value{};
  Code error{};
  bool ok() const { return error == Code{}; }
};

}  // namespace platform::dos
