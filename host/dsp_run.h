// Runs a DSP module in the stand-in host: init and reset on this thread, the
// sound fed through it from a processing thread, the script's steps between,
// quit at the end, and the processed sound written to the out folder as
// NAME.wav after the library's file name. Steps that make sense for a DSP
// module: frames N (N blocks of 576 frames), wait MS, configure, snapshot
// FILE.png (the module's own top-level window). The player's steps (title,
// state, position, size) are taken and do nothing here; key, close and the
// other snapshots are refused.
#pragma once

#include <string>

#include "dsp_session.h"
#include "script_runner.h"

class Player;

int runDspScript(const ScriptRun& run, const std::string& scriptText, const PcmSource& source,
                 Player& player);

// The first visible top-level window of this process other than `except`
// (the player's): the window a DSP module opened.
HWND dspModuleWindow(HWND except);
