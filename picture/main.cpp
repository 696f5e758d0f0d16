/*
 * Runs VideoSupportStartUp before PictureMain, both inside the runner so it covers either one's
 * ending.
 */
#include "picture/picture.h"
#include "platform/platform.h"
#include "video/video.h"

int main(int argc, char** argv) {
  return platform::run_program({"picture", VGADEMO_PROGRAM_SUMMARY}, argc, argv, [] {
    VideoSupportStartUp();
    picture::PictureMain();
  });
}
