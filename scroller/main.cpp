/*
 * Hands the runner a lambda that starts video support before the scroller's main line.
 */
#include "platform/platform.h"
#include "scroller/scroller.h"
#include "video/video.h"

int main(int argc, char** argv) {
  return platform::run_program({"scroller", VGADEMO_PROGRAM_SUMMARY}, argc, argv, [] {
    VideoSupportStartUp();
    scroller::ScrollerMain();
  });
}
