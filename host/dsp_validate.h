// The validation mode for DSP libraries: each module through init, reset,
// blocks of silence, full scale and noise on a processing thread, both
// channel counts, a reset mid-run, the end of the stream and quit, one run
// after the other (so init follows quit), failing on a crash, a refused init
// or reset, or anything the DLL created and did not release by the end of
// quit: windows, GDI objects, threads and loaded libraries.
#pragma once

#include <string>

// True when the file is a DSP library, which the DSP checks take.
bool isDspValidationTarget(const std::string& libraryPath);

// Each module goes through its runs `cycles` times and ends in a verdict
// line, as the visualisation checks do.
int runDspValidationChild(const std::string& libraryPath, int blocks, int cycles = 1);
