#include "bench/whole_run.h"
#include "dots/dots.h"

static const bool registered = bench::register_whole_run("dots", [] { DotsMain(); });
