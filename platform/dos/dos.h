// Run-time services of the emulated PC, as the programs call them: console, files on
// drive C:, run-time errors, the heap, delay and time of day, random numbers, and the
// language rules the programs lean on (length-prefixed strings, range-checked arrays).
//
// Failures are not returned. A failed open or read, an exhausted heap, a console entry
// that is not a number, an index out of its range: each writes the run-time error report
// "Runtime error NNN at PLACE." on stderr and ends the program with exit code NNN. PLACE
// is the routine of the program that made the failing call (taken from the call site).
//
// Paths: drive C: is the host directory VGADEMO_DRIVE_C; the current directory is C:\.
// A DOS path may use \ or /, may carry a drive letter "C:" (any other drive does not
// exist), is matched component by component whatever the case of the host names, and
// ".." never climbs above C:\.
//
// Console text inside the programs is code page 437; the terminal gets UTF-8.
//
// Who calls it: the programs and the video unit (this is the run-time library they were
// written against), the graphics library for its driver and font files, and the window
// for the keys it feeds the console. It stands on core alone.
#pragma once

#include "platform/dos/console.h"
#include "platform/dos/drive_c.h"
#include "platform/dos/files.h"
#include "platform/dos/heap.h"
#include "platform/dos/input_log.h"
#include "platform/dos/language.h"
#include "platform/dos/random.h"
#include "platform/dos/result.h"
#include "platform/dos/run_error.h"
#include "platform/dos/time_of_day.h"

namespace platform::dos {

// Back to the power-on state for the core settings in force: no files open, the whole
// heap (VGADEMO_HEAP) free, no key source, seed 0.
void reset_dos();

}  // namespace platform::dos
