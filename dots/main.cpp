#include "dots/dots.h"
#include "platform/platform.h"

int main() {
  return platform::run_program("dots", [] { DotsMain(); });
}
