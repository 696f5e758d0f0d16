#include "bench/whole_run.h"
#include "triangles/triangles.h"

static const bool registered = bench::register_whole_run("triangles", [] { TrianglesMain(); });
