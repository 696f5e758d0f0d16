/*
 * Makes the scratch directory on the first call and returns that same one afterwards; std::abort
 * skips its removal.
 */
#include "fuzz/harness.h"

namespace fuzz {

const std::filesystem::path& scratch_dir() {
  static const kit::TempDir dir;
  return dir.path();
}

}  // namespace fuzz
