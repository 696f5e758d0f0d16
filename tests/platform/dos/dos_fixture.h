// A fresh emulated PC for each test: drive C: in a temporary directory, headless settings,
// the run-time services at power-on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "tests/testkit/testkit.h"

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { power_on(testkit::headless_settings(drive_.path())); }
  void TearDown() override { platform::dos::reset_dos(); }

  void power_on(const platform::core::Settings& s) {
    platform::core::reset_core(s);
    platform::dos::reset_dos();
  }

  testkit::TempDir drive_;
};

using testkit::exit_code_of;
