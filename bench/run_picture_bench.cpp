#include "bench/whole_run.h"
#include "picture/picture.h"
#include "video/video.h"

static const bool registered = bench::register_whole_run("picture", [] {
  VideoSupportStartUp();
  PictureMain();
});
