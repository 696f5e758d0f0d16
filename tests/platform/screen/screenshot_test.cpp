/*
 * Runs small programs through run_with and checks what each run leaves behind: files, exit code
 * and console text. A screenshot is due when a program goes back to text mode and when it ends
 * with graphics still on, and an output that cannot be written must turn into a failing exit code.
 * The numbered screenshots are taken on request and go into a folder of their own.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;

// The top left pixel marks the screen, so index (0, 0) of the file tells which screen was saved.
void show(uint8_t colour) {
  ASSERT_TRUE(vga::adapter().set_mode(vga::ModeId::vga_320x200x256));
  vga::adapter().pixels()[0] = colour;
}

TEST(Screenshot, EachCloseWritesOneAndTheLastStays) {
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.screenshot = dir.path() / "shot.png";
  int closes_seen = 0;
  const int code = run_with(s, "test", [&] {
    show(7);
    vga::adapter().set_text_mode();
    // Read inside the run, because the second close writes to the same path and replaces this
    // picture.
    closes_seen = testkit::read_png(*s.screenshot).at(0, 0);
    show(9);
    vga::adapter().set_text_mode();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(closes_seen, 7);
  EXPECT_EQ(testkit::read_png(*s.screenshot).at(0, 0), 9);
}

TEST(Screenshot, AProgramThatEndsWithGraphicsOnStillLeavesOne) {
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.screenshot = dir.path() / "shot.png";
  const int code = run_with(s, "test", [&] {
    show(5);
    core::end_program(100);  // as a run-time error does, graphics still on
  });
  EXPECT_EQ(code, 100);
  EXPECT_EQ(testkit::read_png(*s.screenshot).at(0, 0), 5);
}

TEST(Screenshot, AScreenshotThatCannotBeWrittenIsAFailedRun) {
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.screenshot =
      dir.path() / "later" / "shot.png";  // its directory is gone by the time it is written
  testkit::CapturedConsole console;
  // The program itself does nothing wrong, so the exit code can only come from the screenshot.
  const int code = run_with(s, "test", [&] { show(1); });
  EXPECT_EQ(code, core::kExitOutputFailed);
  EXPECT_NE(console.err().find("vgademo: screenshot: cannot write"), std::string::npos)
      << console.err();
}

}  // namespace

namespace {

TEST(Presenters, OneThatCannotStartStopsTheRunBeforeItBegins) {
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.record = dir.path() / "gone" / "run.gif";  // nowhere to write it
  testkit::CapturedConsole console;
  bool ran = false;
  const int code = platform::run_with(s, "test", [&] { ran = true; });
  EXPECT_EQ(code, platform::core::kExitOutputFailed);
  EXPECT_FALSE(ran);
  EXPECT_NE(console.err().find("vgademo: "), std::string::npos);
  // The first line break is also the last character, so the message is exactly one line. Empty
  // text would pass here, as both sides wrap to npos, but the check above rules it out.
  EXPECT_EQ(console.err().find('\n'), console.err().size() - 1) << console.err();
}

}  // namespace

namespace {

using namespace platform;

TEST(NumberedScreenshot, F12WritesIntoTheShotFolderAndNamesTheWholePath) {
  testkit::TempDir dir;
  // A folder apart from the program's own, so the count at the end sees screenshots only.
  testkit::TempDir shots;
  auto s = testkit::headless_settings(dir.path());
  s.shot_dir = shots.path();
  s.capture = core::Capture::shown;
  testkit::CapturedConsole console;
  const int code = run_with(s, "test", [&] {
    ASSERT_TRUE(vga::adapter().set_mode(vga::ModeId::vga_320x200x256));
    screen::take_numbered_screenshot("scroller");
    // The same name again must take the next number, not overwrite the first file.
    screen::take_numbered_screenshot("scroller");
  });
  ASSERT_EQ(code, 0) << console.err();
  const auto first = std::filesystem::absolute(shots.path()) / "scroller-001.png";
  const auto second = std::filesystem::absolute(shots.path()) / "scroller-002.png";
  EXPECT_EQ(console.err(), "vgademo: screenshot " + first.lexically_normal().string() +
                               "\nvgademo: screenshot " + second.lexically_normal().string() +
                               "\n");
  // 320 columns, each 5 pixels wide.
  EXPECT_EQ(testkit::read_png(first).width, 1600) << "as VGADEMO_CAPTURE says";
  EXPECT_TRUE(std::filesystem::exists(second));
  // A default directory iterator is the end, so the distance is the number of entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shots.path()), {}), 2);
}

}  // namespace
