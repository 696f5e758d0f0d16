#include "picture/picture.h"
#include "platform/platform.h"
#include "video/video.h"

int main() {
  return platform::run_program("picture", [] {
    VideoSupportStartUp();
    PictureMain();
  });
}
