// Built without VGADEMO_WINDOW: there is no window to open.
#include "platform/screen/live/live.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

namespace platform::screen {

std::unique_ptr<Presenter> make_window(std::string_view, const core::Settings&) {
  throw OutputError("this build has no window (configured with VGADEMO_WINDOW=OFF)");
}

}  // namespace platform::screen
