/*
 * Hands DotsMain to the platform's runner and returns its result as the process's exit status.
 */
#include "dots/dots.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  return platform::run_program({"dots", VGADEMO_PROGRAM_SUMMARY}, argc, argv, [] { dots::DotsMain(); });
}
