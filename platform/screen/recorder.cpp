/*
 * Refuses every recording by throwing OutputError, which start() reports before it returns false.
 */
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

namespace platform::screen {

std::unique_ptr<Presenter> make_recorder(const std::filesystem::path& path) {
  throw OutputError("recording is not built yet: cannot record " + path.string());
}

}  // namespace platform::screen
