// The one live screen: everything the window and the page do alike.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/screen/live/live.h"
#include "platform/screen/screen_state.h"

namespace platform::screen::live {

namespace kb = keyboard;

namespace {

int key_id(const kb::Press& p) {
  return static_cast<int>(p.key) * 256 + static_cast<unsigned char>(p.letter);
}

void check_stop() {
  if (const int s = core::stop_signal()) core::end_program(core::kExitSignalBase + s);
}

}  // namespace

LiveOptions options_for(std::string_view program, const core::Settings& settings) {
  const int place = detail::state().demo_place;
  // Once a process, on a terminal, and in a demo only for its first program.
  static bool told = false;
#ifdef __EMSCRIPTEN__
  const bool terminal = false;  // the page shows its own keys; its stderr is the run's output
#else
  const bool terminal = core::errors_to_terminal();
#endif
  LiveOptions o;
  o.program = std::string(program);
  o.speed = settings.speed;
  o.real_clock = settings.clock == core::ClockMode::real;
  o.fullscreen = settings.fullscreen;
  o.rate_display = settings.rate == core::Rate::display;
  o.in_demo = place > 0;
  o.tell_key_help = terminal && !told && place <= 1;
  o.first_hint = !terminal && !told && place <= 1 && detail::state().first_hint;
  o.show_position = settings.start_ns.has_value();
  told = told || o.tell_key_help || o.first_hint;
#ifndef __EMSCRIPTEN__
  o.hold = settings.hold;  // the page keeps its last picture anyway
#endif
  return o;
}

}  // namespace platform::screen::live

namespace platform::screen {

void window::set_presented_hook(PresentedHook hook) {
  detail::state().presented_hook = std::move(hook);
}
void window::set_surface_only(bool on) {
  detail::state().surface_only = on;
}
void set_demo_place(int place) {
  detail::state().demo_place = place;
}
void hint::set_first_hint(bool on) {
  detail::state().first_hint = on;
}
void ask_seek(core::Nanos to) {
  detail::state().seek_to = to;
}
std::optional<core::Nanos> take_seek() {
  return std::exchange(detail::state().seek_to, std::nullopt);
}
const dos::InputLog& last_input() {
  return detail::state().last_input;
}

}  // namespace platform::screen

namespace platform::screen::live {

std::string key_list() {
#if defined(__EMSCRIPTEN__)
  return "the keys of the page:\n" + live_keys_text();
#else
  return "the keys of the window:\n" + live_keys_text();
#endif
}

LiveScreen::LiveScreen(std::unique_ptr<Backend> backend, LiveOptions options)
    : backend_(std::move(backend)),
      options_(std::move(options)),
      state_(options_.program, options_.speed),
      pacing_(options_.real_clock, std::nullopt) {
  if (const auto period = backend_->display_period())
    pacing_ = RefreshPacing(options_.real_clock, DisplayClock(*period, options_.now()));
  if (options_.rate_display && options_.real_clock) follow_display();
  if (options_.fullscreen) backend_->toggle_fullscreen();
  if (options_.first_hint) first_hint_until_ = options_.now() + hint::kFirstHintFor;
  shown_second_ = core::clock().start() / core::kSecond;
  changed();
  present(0);
  if (options_.tell_key_help)
    core::report(options_.program + ": F1 lists the keys (Esc stops, P pauses, Tab held is 8x)");
  dos::set_key_source(this);
  vga::adapter().add_mode_listener(this);
}

LiveScreen::~LiveScreen() {
  close();
}

void LiveScreen::close() {
  if (closed_) return;
  closed_ = true;
  dos::set_key_source(nullptr);
  vga::adapter().remove_mode_listener(this);
  state_.set_fast_forward(false);
  core::real_pacer().set_rate(1.0);  // a rate that followed the display ends with the window
  backend_.reset();
}

// VGADEMO_RATE=display: the display's refreshes pace the run (where it says its rate).
void LiveScreen::follow_display() {
  const auto period = backend_->display_refresh();
  if (!period) return;
  const pacing::DisplayRate rate = pacing::display_rate(*period);
  if (!pacing_.vsync())
    pacing_ = RefreshPacing(options_.real_clock, DisplayClock(*period, options_.now()));
  state_.follow_display(rate);
  pacing_.follow_display(rate.per_refresh, core::real_pacer().rate());
}

void LiveScreen::on_refresh(uint64_t index, core::Nanos) {
  index_ = index;
  if (const core::Nanos second = core::refresh_time(index) / core::kSecond;
      options_.show_position && second != shown_second_) {
    shown_second_ = second;
    changed();
  }
  std::optional<Steady::time_point> next_due;
  if (options_.real_clock && pacing_.vsync())
    next_due = Steady::time_point(
        std::chrono::nanoseconds(core::real_pacer().due(core::refresh_time(index + 1))));
  Step step = pacing_.on_refresh(options_.now(), core::real_pacer().rate(), next_due);
  // The refresh a step let through: held again here, and shown there.
  if (std::exchange(stepping_, false) && step == Step::nothing) step = Step::events;
  switch (step) {
    case Step::present:
      take_events();
      present(index, true);
      if (const auto due = pacing_.next_due(core::real_pacer().rate()))
        core::real_pacer().align(core::refresh_time(index + 1),
                                 std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     due->time_since_epoch())
                                     .count());
      // Nothing else waits on the virtual clock: a back end that must yield does it here.
      if (!options_.real_clock) backend_->yield();
      break;
    case Step::events:
      take_events();
      break;
    case Step::nothing:
      break;
  }
}

void LiveScreen::before_mode_change() {
  // Before the start nothing is shown.
  if (backend_->keeps_last_picture() && vga::adapter().graphics() && core::clock().reached_start())
    present(core::clock().refreshes());
  if (options_.hold && vga::adapter().graphics()) {
    last_frame_ = vga::adapter().frame();
    last_pixels_.assign(last_frame_.pixels,
                        last_frame_.pixels + static_cast<ptrdiff_t>(last_frame_.width) *
                                                 last_frame_.height);
    last_frame_.pixels = last_pixels_.data();
  }
}

void LiveScreen::show_end(const vga::FrameView& end) {
  if (!closed_) present(end, core::clock().refreshes(), false);
}

bool LiveScreen::finish() {
  if (!closed_ && backend_->keeps_last_picture() && vga::adapter().graphics())
    present(core::clock().refreshes());
  if (!closed_ && options_.hold && !quit_ && core::stop_signal() == 0) hold_at_end();
  close();
  return true;
}

// Until a key or the window's close, which end nothing more: the exit code stays the
// program's.
void LiveScreen::hold_at_end() {
  const bool graphics = vga::adapter().graphics();
  if (graphics) before_mode_change();
  keys_shown_ = false;
  first_hint_until_.reset();
  set_wait("end");
  const auto show = [&] {
    redraw_ = false;
    const vga::FrameView& frame = !graphics && !last_pixels_.empty() ? last_frame_
                                                                     : vga::adapter().frame();
    backend_->present(frame, rgb8_palette(frame), index_);
  };
  show();
  for (;;) {
    backend_->wait(kHoldPoll);
    if (core::stop_signal() != 0) break;
    bool done = false;
    while (auto e = backend_->next_event()) {
      if (e->type == Event::Type::close || (e->type == Event::Type::press && !e->held &&
                                            !held_.contains(key_id(e->press))))
        done = true;
      if (e->type == Event::Type::redraw || e->type == Event::Type::visible) redraw_ = true;
    }
    if (done) break;
    if (redraw_) show();
  }
  set_wait("");
}

char LiveScreen::read_key() {
  take_events();
  if (!keys_.ready()) {
    set_wait("key");
    // The program may have drawn since the last refresh: show what it waits over.
    present(core::clock().refreshes());
    while (!keys_.ready()) {
      backend_->wait(kHoldPoll);
      take_events();
      if (redraw_) present(core::clock().refreshes());
    }
    set_wait("");
    // Real time ran on while the emulated PC stood still; do not make up for it.
    core::real_pacer().resync();
  }
  return *keys_.read();
}

void LiveScreen::waiting_for_line(bool waiting) {
  set_wait(waiting ? "line" : "");
  // What the program shows as it asks (black in text mode), with the words of the wait.
  if (waiting) present(core::clock().refreshes());
}

void LiveScreen::set_wait(std::string_view wait) {
  if (wait_ == wait) return;
  wait_ = std::string(wait);
  backend_->show_wait(wait_);
  changed();
}

// Everything that is waiting; a hold stays here until it is lifted. A stop asked by a
// signal ends the run here too, where a hold keeps the emulated PC still and no refresh
// comes to see it.
void LiveScreen::take_events() {
  pacing_.took_events(options_.now());
  if (first_hint_until_ && options_.now() >= *first_hint_until_) {
    first_hint_until_.reset();
    changed();
    redraw_ = true;
  }
  drain();
  check_stop();
  if (must_hold() && !holding_) hold();
}

void LiveScreen::drain() {
  while (auto e = backend_->next_event()) handle(*e);
}

// The window's display went away: the run ends at once, with what it made kept (the
// outputs are finished as after Esc), said in one line.
void LiveScreen::display_lost(const std::string& where) {
  close();
  std::string line = "the window's display went away (" + core::printable(where) + ")";
  const core::Settings& s = core::settings();
  if (s.record)
    line += "; the recording " + core::printable(s.record->string()) + " is kept up to this moment";
  core::report(line);
  core::end_program(core::kExitOutputFailed);
}

void LiveScreen::hold() {
  holding_ = true;
  changed();
  present(index_, true);
  while (must_hold()) {
    backend_->wait(kHoldPoll);
    drain();
    check_stop();
    if (redraw_) present(index_);
  }
  holding_ = false;
  state_.resumed();
  changed();
}

void LiveScreen::handle(const Event& e) {
  using T = Event::Type;
  switch (e.type) {
    case T::close:
      quit_ = true;
      core::end_program(core::kExitUserQuit);
    case T::lost:
      display_lost(e.text);
    case T::redraw:
      redraw_ = true;
      break;
    case T::hidden:
      hidden_ = true;
      set_fast_forward(false);
      break;
    case T::visible:
      hidden_ = false;
      redraw_ = true;
      break;
    case T::focus_lost:
      // The Tab's release may go to another window.
      set_fast_forward(false);
      break;
    case T::text:
      keys_.push(kb::to_codes(e.text));
      break;
    case T::command:
      if (e.command == kb::Command::fast_forward && !e.on)
        set_fast_forward(false);
      else
        act(kb::Decision{e.command});
      break;
    case T::release:
      down_.erase(key_id(e.press));
      held_.erase(key_id(e.press));
      if (kb::is_fast_forward(e.press)) set_fast_forward(false);
      break;
    case T::press: {
      const int id = key_id(e.press);
      // Down from before the window had the keyboard: its press (and its repeats) are
      // not the user's in the window, until it has come up once.
      if (e.held || held_.contains(id) || (e.press.repeat && !down_.contains(id))) {
        held_.insert(id);
        break;
      }
      down_.insert(id);
      act(kb::decide(e.press));
      break;
    }
  }
}

void LiveScreen::act(const kb::Decision& d) {
  using C = kb::Command;
  switch (d.command) {
    case C::quit:
      quit_ = true;
      core::end_program(core::kExitUserQuit);
    case C::fast_forward:
      set_fast_forward(true);
      break;
    case C::fullscreen:
      backend_->toggle_fullscreen();
      redraw_ = true;
      break;
    case C::screenshot:
      if (!backend_->save()) take_numbered_screenshot(options_.program);
      break;
    case C::pause:
      state_.toggle_pause();
      stepping_ = false;
      changed();
      break;
    case C::step:
      if (state_.paused()) stepping_ = true;
      break;
    case C::slower:
    case C::faster:
      if (state_.scale_speed(d.command == C::slower ? 0.5 : 2.0)) changed();
      break;
    case C::next:
      if (options_.in_demo) core::end_program(core::kExitDemoNext);
      break;
    case C::keys:
      // Over the picture until F1 again; a back end that shows it itself is told each time,
      // and stderr gets it each time it comes up.
      keys_shown_ = !keys_shown_;
      first_hint_until_.reset();
      if (const std::string text = key_list(); !backend_->show_keys(text) && keys_shown_)
        *core::streams().err << text << std::flush;
      changed();
      redraw_ = true;
      break;
    case C::seek_back:
    case C::seek_on:
    case C::seek_start: {
      // From the refresh shown, never before the run's beginning.
      const core::Nanos at = d.command == C::seek_start ? 0
                             : d.command == C::seek_back
                                 ? core::refresh_time(index_) - 5 * core::kSecond
                                 : core::refresh_time(index_) + 5 * core::kSecond;
      const core::Nanos to = std::max<core::Nanos>(0, at);
      if (backend_->seek(static_cast<double>(to) / core::kSecond)) break;
      ask_seek(to);
      core::end_program(core::kExitSeek);
    }
    case C::send:
      keys_.push(d.code);
      break;
    case C::none:
      break;
  }
}

void LiveScreen::set_fast_forward(bool on) {
  if (state_.set_fast_forward(on)) changed();
}

namespace {

// What the title adds, and the picture says, while the run waits on the user.
struct Wait {
  std::string_view wait, title, said;
};
constexpr Wait kWaits[] = {
    {"key", "press a key", "Press a key to go on."},
#ifdef __EMSCRIPTEN__
    {"line", "type a number", "Type the number it asks for below, then Enter."},
#else
    {"line", "type a number", "Type the number it asks for in the terminal, then Enter."},
#endif
    {"end", "ended: press a key", "The end. Press a key, or close, to leave."},
};

const Wait* wait_of(std::string_view wait) {
  for (const Wait& w : kWaits)
    if (w.wait == wait) return &w;
  return nullptr;
}

}  // namespace

void LiveScreen::update_hint() {
  std::vector<std::string> lines;
  if (keys_shown_)
    lines = hint::lines_of(key_list());
  else if (first_hint_until_)
    lines.emplace_back(hint::kFirstHint);
  if (const Wait* w = wait_of(wait_)) lines.emplace_back(w->said);
  if (lines != hint_) {
    hint_ = lines;
    backend_->set_hint(hint_);
    redraw_ = true;
  }
}

// The title and the state, after whatever may have changed them.
void LiveScreen::changed() {
  if (!backend_) return;
  update_hint();
  std::string title = state_.title();
  // A run started at a moment (or sought) names where it is, in whole seconds.
  if (options_.show_position)
    title.insert(options_.program.size(), " at " + std::to_string(shown_second_) + " s");
  if (const Wait* w = wait_of(wait_))
    title = title.back() == ')' ? title.substr(0, title.size() - 1) + ", " + std::string(w->title) + ")"
                                : title + " (" + std::string(w->title) + ")";
  backend_->set_title(title);
  const char* now = state_.paused() || hidden_ ? "paused"
                    : state_.fast_forward()    ? "fast"
                                               : "running";
  if (shown_state_ != now) {
    shown_state_ = now;
    backend_->show_state(now);
  }
}

void LiveScreen::present(uint64_t index, bool tell) {
  present(vga::adapter().frame(), index, tell);
}

void LiveScreen::present(const vga::FrameView& frame, uint64_t index, bool tell) {
  redraw_ = false;
  const Presented p = backend_->present(frame, rgb8_palette(frame), index);
  pacing_.presented(p.submitted, p.returned);
  // The test's hook hears of each refresh once, when it is first shown.
  if (tell && index > told_) {
    told_ = index;
    if (const auto& hook = detail::state().presented_hook) hook(index, p.returned);
  }
}

}  // namespace platform::screen::live
