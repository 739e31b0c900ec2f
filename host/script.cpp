/*
 * Turns script text into a list of checked steps. parseScript cuts it into lines, drops comments,
 * splits at semicolons and hands each trimmed piece to parseStep, which finds the first word in
 * kKeywords and checks the argument as that entry demands. Key names are resolved here too, so an
 * unknown key fails the parse and not the run. The first error ends the parse, with the earlier
 * steps still in the list.
 */
#include "script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

std::string trim(const std::string& s) {
  // Includes the carriage return, which getline leaves on lines with Windows endings.
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Base 0 accepts hexadecimal, and reads a leading zero as octal: "010" is 8. Trailing characters
// are refused, and so is an overflow, which strtol returns as a value outside the range.
bool parseNumber(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < 0 || v > 100000000) return false;
  *value = (int)v;
  return true;
}

struct Keyword {
  const char* word;
  StepKind kind;
  enum { None, Number, Text, Choice } argument;
  const char* choices;  // for Choice: space-separated
};

const Keyword kKeywords[] = {
    {"frames", StepKind::Frames, Keyword::Number, nullptr},
    {"key", StepKind::Key, Keyword::Text, nullptr},
    {"close", StepKind::Close, Keyword::None, nullptr},
    {"configure", StepKind::Configure, Keyword::None, nullptr},
    {"title", StepKind::Title, Keyword::Text, nullptr},
    {"path", StepKind::Path, Keyword::Text, nullptr},
    {"state", StepKind::State, Keyword::Choice, " playing paused stopped "},
    {"position", StepKind::Position, Keyword::Number, nullptr},
    {"size", StepKind::Size, Keyword::Choice, " normal double rollup "},
    {"snapshot", StepKind::Snapshot, Keyword::Text, nullptr},
    {"snapshot-host", StepKind::SnapshotHost, Keyword::Text, nullptr},
    {"snapshot-screen", StepKind::SnapshotScreen, Keyword::Text, nullptr},
    {"snapshot-board", StepKind::SnapshotBoard, Keyword::Text, nullptr},
    {"wait", StepKind::Wait, Keyword::Number, nullptr},
    {"snapshot-titled", StepKind::SnapshotTitled, Keyword::Text, nullptr},
};

bool parseStep(const std::string& line, ScriptStep* step, std::string* why) {
  size_t space = line.find_first_of(" \t");
  std::string word = line.substr(0, space);
  std::string argument = space == std::string::npos ? "" : trim(line.substr(space));
  for (const Keyword& k : kKeywords) {
    if (word != k.word) continue;
    step->kind = k.kind;
    switch (k.argument) {
      case Keyword::None:
        // The comma operator sets the message first and then returns false.
        if (!argument.empty()) return *why = word + " takes no argument", false;
        return true;
      case Keyword::Number:
        if (!parseNumber(argument, &step->number)) return *why = word + " needs a number", false;
        return true;
      case Keyword::Choice:
        // The lists begin and end with a space, so the padded search also finds their first and
        // last words, but not a fragment such as "pause".
        if (argument.empty() || std::string(k.choices).find(" " + argument + " ") == std::string::npos)
          return *why = word + " takes one of:" + k.choices, false;
        step->text = argument;
        return true;
      case Keyword::Text:
        if (argument.empty()) return *why = word + " needs an argument", false;
        step->text = argument;
        if (k.kind == StepKind::Key) {
          step->number = keyCodeFromName(argument);
          if (step->number < 0) return *why = "unknown key " + argument, false;
        }
        return true;
    }
  }
  *why = "unknown step " + word;
  return false;
}

}  // namespace

// Letters and digits have their upper-case ASCII value as virtual-key code, so "a" gives 0x41.
// Single characters are tested first, which makes "F" the letter; "F5" gives 0x70 + 5 - 1 = 0x74.
int keyCodeFromName(const std::string& name) {
  if (name.size() == 1 && std::isalnum((unsigned char)name[0])) {
    return std::toupper((unsigned char)name[0]);
  }
  struct { const char* name; int code; } named[] = {
      {"ESCAPE", 0x1B}, {"SPACE", 0x20}, {"RETURN", 0x0D}, {"LEFT", 0x25},
      {"UP", 0x26}, {"RIGHT", 0x27}, {"DOWN", 0x28}, {"HOME", 0x24}, {"END", 0x23}};
  for (auto& n : named) {
    if (name == n.name) return n.code;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int f;
    if (parseNumber(name.substr(1), &f) && f >= 1 && f <= 12) return 0x70 + f - 1;
  }
  int code;
  if (name.rfind("0x", 0) == 0 && parseNumber(name, &code) && code > 0 && code < 256) return code;
  return -1;
}

bool parseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  steps->clear();
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Comments go before the split, so a semicolon inside one starts no step.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, ';')) {
      part = trim(part);
      if (part.empty()) continue;
      ScriptStep step;
      std::string why;
      if (!parseStep(part, &step, &why)) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
      }
      steps->push_back(step);
    }
  }
  return true;
}
