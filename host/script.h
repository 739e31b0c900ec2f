// Scripted runs of the stand-in host, for tests and demos. One step per line
// (or separated by ';'); '#' starts a comment. Platform-free.
//
//   frames N            render N blocks
//   key NAME            press and release a key in the module's window
//                       (a letter, a digit, ESCAPE, SPACE, RETURN, F1..F12, or 0xNN)
//   close               close the module's window as the user would
//   configure           open the module's configuration
//   title TEXT          the playing track's name
//   path TEXT           the song file's path, shown in the window text (a
//                       path without a drive is a song beside the plug-in)
//   state playing|paused|stopped
//   position MS         the position the player reports until the next frames
//   size normal|double|rollup
//   snapshot FILE.png   the module's window, client area
//   snapshot-host FILE.png  the player's window with the windows glued to its edges
//   snapshot-screen FILE.png   the whole screen (a full-screen module's frame)
//   snapshot-titled FILE.png   the module's window titled with its description,
//                       client area (where a Glide screen window lies above it)
//   snapshot-board FILE.png    the Glide board's 640 x 480 screen (our glide2x.dll's window)
//   wait MS             let the message loops run
#pragma once

#include <string>
#include <vector>

enum class StepKind {
  Frames, Key, Close, Configure, Title, Path, State, Position, Size,
  Snapshot, SnapshotHost, SnapshotScreen, Wait, SnapshotBoard, SnapshotTitled,
};

struct ScriptStep {
  StepKind kind;
  int number = 0;          // frames, key code, position, wait
  std::string text;        // title, path, state, size, file
};

// Parses `text`; on failure returns false with the line and reason in *error.
bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

// Virtual-key code for a key name, or -1.
int keyCodeFromName(const std::string& name);
