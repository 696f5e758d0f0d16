#include "platform/platform.h"
#include "triangles/triangles.h"

int main() {
  return platform::run_program("triangles", [] { TrianglesMain(); });
}
