// Built without VGADEMO_WINDOW: there is no window to open.
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace platform::screen {

std::unique_ptr<Presenter> make_window(std::string_view, const core::Settings&) {
  throw OutputError("this build has no window (configured with VGADEMO_WINDOW=OFF)");
}

// Nothing is ever presented, so the hook is never called.
void window::set_presented_hook(PresentedHook) {}
void window::set_surface_only(bool) {}

}  // namespace platform::screen
