// The screen layer's one state object, which reset_screen puts back. Internal to
// platform/screen: the runner sees only screen.h.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/screen/live/live.h"
#include "platform/screen/presenter.h"

namespace platform::screen::detail {

class Screenshots;  // screen.cpp
class KeysFile;     // screen.cpp
class EndKeeper;    // screen.cpp

struct State {
  State();
  ~State();
  std::unique_ptr<Screenshots> screenshots;
  std::vector<std::unique_ptr<Presenter>> presenters;
  std::unique_ptr<dos::InputRecorder> input_recorder;  // VGADEMO_KEYS_RECORD, or the page
  KeysFile* keys_file = nullptr;                       // the recorder, when it is the file
  std::unique_ptr<EndKeeper> end_keeper;               // with VGADEMO_START
  bool started_ok = true;
  // The streams before a screenshot took standard output, put back by reset_screen.
  std::optional<core::Streams> streams_before;
  // A test's hook outlives the runs it watches: no reset clears it, only the test.
  window::PresentedHook presented_hook;
  // The benchmark's choice of the CPU-drawn surface, kept the same way.
  bool surface_only = false;
  // Inside `vgademo demo` (N goes on to the next program), and which of its programs
  // this is (only the first names the key help); kept the same way, set by the runner.
  int demo_place = 0;
  // Whether a run may open with the hint of F1 over its picture (the window's tests of
  // exact pixels turn it off); kept the same way.
  bool first_hint = true;
  // A seek asked for, and what the last run read; kept the same way.
  std::optional<core::Nanos> seek_to;
  dos::InputLog last_input;
};

State& state();

}  // namespace platform::screen::detail
