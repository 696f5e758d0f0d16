/*
 * Ends the program by exception, so destructors run on the way to the catcher.
 */
#include "platform/core/core.h"

namespace platform::core {

[[noreturn]] void end_program(int code) {
  throw ProgramExit{code};
}

}  // namespace platform::core
