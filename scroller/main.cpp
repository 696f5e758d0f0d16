#include "platform/platform.h"
#include "scroller/scroller.h"
#include "video/video.h"

int main() {
  return platform::run_program("scroller", [] {
    VideoSupportStartUp();
    ScrollerMain();
  });
}
