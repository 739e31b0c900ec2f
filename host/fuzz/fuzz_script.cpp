// libFuzzer target: any text as a host script. A refusal names its line; an
// accepted script holds only steps in their ranges, and the steps written
// back one per line must read back as the same steps.
#include <stdlib.h>

#include <string>
#include <vector>

#include "script.h"

namespace {

// A kind missing here reaches abort, so a new StepKind needs its word added before its steps can
// pass.
const char* wordOf(StepKind kind) {
  switch (kind) {
    case StepKind::Frames: return "frames";
    case StepKind::Key: return "key";
    case StepKind::Close: return "close";
    case StepKind::Configure: return "configure";
    case StepKind::Title: return "title";
    case StepKind::Path: return "path";
    case StepKind::State: return "state";
    case StepKind::Position: return "position";
    case StepKind::Size: return "size";
    case StepKind::Snapshot: return "snapshot";
    case StepKind::SnapshotHost: return "snapshot-host";
    case StepKind::SnapshotScreen: return "snapshot-screen";
    case StepKind::Wait: return "wait";
    case StepKind::SnapshotBoard: return "snapshot-board";
    case StepKind::SnapshotTitled: return "snapshot-titled";
  }
  abort();
}

// A Key step also carries a number but is written back by its text; comparing the numbers at the
// end shows whether that text still gives the same key.
bool takesNumber(StepKind kind) {
  return kind == StepKind::Frames || kind == StepKind::Position || kind == StepKind::Wait;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string error;
  if (!parseScript(text, &steps, &error)) {
    if (error.compare(0, 5, "line ") != 0) abort();
    const long line = strtol(error.c_str() + 5, nullptr, 10);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines) abort();
    return 0;
  }
  std::string written;
  for (const ScriptStep& s : steps) {
    written += wordOf(s.kind);
    if (takesNumber(s.kind)) {
      if (s.number < 0 || s.number > 100000000) abort();
      written += " " + std::to_string(s.number);
    } else if (!s.text.empty()) {
      // Each step is written onto a single line, where a newline in its text would split it in
      // two.
      if (s.text.find_first_of("#;\n") != std::string::npos) abort();
      written += " " + s.text;
    }
    if (s.kind == StepKind::Key && (s.number < 1 || s.number > 255)) abort();
    written += "\n";
  }
  std::vector<ScriptStep> again;
  // Comparing the sizes first keeps again[i] in range below. A refusal aborts as well, because the
  // written text came from accepted steps.
  if (!parseScript(written, &again, &error) || again.size() != steps.size()) abort();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (again[i].kind != steps[i].kind || again[i].number != steps[i].number ||
        again[i].text != steps[i].text)
      abort();
  }
  return 0;
}
