// The validation mode: puts one of our DLLs through its lifecycle the hard
// way and fails on any crash, any result the contract forbids, any GDI, USER
// or DirectDraw object that the DLL created and did not release, or a display
// mode left other than the one it found.
#pragma once

#include <string>

// Runs the checks in a child process (so a crash cannot take the validator
// down) with a time limit, and relays its report. Returns 0 when it passed.
int runValidation(const char* hostPath, const std::string& libraryPath, int renders);

// The checks themselves, in this process.
int runValidationChild(const std::string& libraryPath, int renders);
