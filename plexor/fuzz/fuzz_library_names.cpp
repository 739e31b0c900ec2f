// libFuzzer target: library names as plexor meets them outside the chain
// text: a description and a file name from a library in its folder, the
// Add Plug-in list's line made of them and the file read back from that
// line, and a number field. A name plexor would load must stay inside its
// folder; a line that was not cut must give back its own file; a number
// must be read as the rule in chain_text.h says.
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "chain_text.h"

namespace {

// Leading blanks, a sign and digits, as a plain reading with no limit.
bool referenceNumber(const std::string& field, int32_t* value) {
  if (field.size() > kNumberFieldMax) return false;
  size_t i = field.find_first_not_of(" \t\n\r\v\f");
  if (i == std::string::npos) i = field.size();
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  long long magnitude = 0;
  // At most 11 characters: no digit run can overflow a long long.
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') magnitude = magnitude * 10 + (field[i++] - '0');
  const long long result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return false;
  *value = (int32_t)result;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string description = in.ConsumeRandomLengthString(300);
  const std::string file = in.ConsumeRandomLengthString(300);
  const std::string field = in.ConsumeRandomLengthString(16);
  const std::string line = in.ConsumeRemainingBytesAsString();

  const std::string listed = libraryLine(description.c_str(), file.c_str());
  if (listed.size() > kFileNameMax) abort();
  const std::string back = libraryFileOfLine(listed);
  // Strings from the system end at their first NUL.
  const std::string d(description.c_str()), f(file.c_str());
  const bool whole = d.size() + f.size() + 3 <= kFileNameMax;
  if (whole && f.find('(') == std::string::npos && back != f) abort();

  for (const std::string& name : {back, libraryFileOfLine(line), f}) {
    if (!isSafeLibraryFile(name)) continue;
    if (name.empty() || name.size() > kFileNameMax) abort();
    if (name.find_first_of("\\/:") != std::string::npos) abort();
    if (name.find("..") != std::string::npos) abort();
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7f) abort();
  }

  int32_t got = 0x5a5a5a5a, want = 0x5a5a5a5a;
  const bool read = readNumberField(field, &got);
  if (read != referenceNumber(field, &want)) abort();
  if (read && got != want) abort();
  return 0;
}
