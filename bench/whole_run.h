// Whole headless runs of one program, in process: the time a test or a screenshot run
// takes, with the virtual time the run covered reported beside it.
//
// Each run_<program>_bench.cpp registers its program's main line once with
// register_whole_run; it is run at speed 1 and at speed max on the virtual clock, from
// the bundled drive C:. `items` is what the run's main loop counts (the scroller's 2311
// frames), reported as the counter "items" so the table can show one of them.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "kit/kit.h"
#include "platform/platform.h"

namespace bench {

inline bool register_whole_run(const std::string& program, int items, std::function<void()> body) {
  for (const auto& [label, speed] :
       {std::pair<const char*, std::optional<double>>{"speed_1", 1.0}, {"speed_max", {}}}) {
    benchmark::RegisterBenchmark(
        ("WholeRun/" + program + "/" + label).c_str(),
        [program, items, body, speed = speed](benchmark::State& state) {
          const auto settings = kit::headless_settings(kit::bundled_disk(), speed);
          int code = 0;
          for (auto _ : state) code = platform::run_with(settings, program, body);
          if (code != 0) state.SkipWithError(("exit code " + std::to_string(code)).c_str());
          state.counters["virtual_s"] =
              static_cast<double>(platform::core::clock().now()) / platform::core::kSecond;
          state.counters["items"] = items;
        })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

}  // namespace bench
