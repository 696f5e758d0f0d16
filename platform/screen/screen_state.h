// The screen layer's one state object, which reset_screen puts back. Internal to
// platform/screen: the runner sees only screen.h.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/screen/presenter.h"
#include "platform/screen/window.h"

namespace platform::screen::detail {

class Screenshots;  // screen.cpp

// The source column of each window column for one picture rectangle: the rectangle
// rarely changes, and drawing the picture needs them at every refresh.
struct LayoutColumns {
  std::vector<int> columns;
  int for_width = -1, for_source = -1;
};

struct State {
  State();
  ~State();
  std::unique_ptr<Screenshots> screenshots;
  std::vector<std::unique_ptr<Presenter>> presenters;
  bool started_ok = true;
  // The streams before a screenshot took standard output, put back by reset_screen.
  std::optional<core::Streams> streams_before;
  LayoutColumns layout;
  // A test's hook outlives the runs it watches: no reset clears it, only the test.
  window::PresentedHook presented_hook;
  // The benchmark's choice of the CPU-drawn surface, kept the same way.
  bool surface_only = false;
};

State& state();

}  // namespace platform::screen::detail
