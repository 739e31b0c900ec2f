// libFuzzer target: any library path, as the system hands it to a plug-in,
// through the rules that name the files beside the library: plugin.ini and
// needlemeter's help pages. A name is either whole and fits its buffer, or
// there is none; it never escapes the library's folder.
#include <stdlib.h>
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "../../needlemeter/meter.h"
#include "settings_path.h"

namespace {

// The folder of a path up to and including its last backslash; empty when
// it has none.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t outSize = in.ConsumeIntegralInRange<size_t>(0, 300);
  const size_t limit = in.ConsumeIntegralInRange<size_t>(0, 300);
  const bool chinese = in.ConsumeBool();
  // The path as a C string: it ends at its first NUL, as the system's would.
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string path(bytes.c_str());
  const std::string expected = folderOf(path) + TUNAVO_SETTINGS_FILE;

  // An exact-size buffer with a guard byte after it, so that ASan catches a
  // write past outSize and the guard any write that lands in the slack.
  std::vector<char> out(outSize + 1, '\x7f');
  const bool fits = settingsPathFor(path.c_str(), outSize ? out.data() : nullptr, outSize);
  if (out[outSize] != '\x7f') abort();
  if (fits != (expected.size() + 1 <= outSize)) abort();
  if (fits && expected != out.data()) abort();
  if (!fits && outSize > 0 && out[0] != '\0') abort();

  const std::string page = needle::helpPagePath(path, chinese, limit);
  const std::string folder = folderOf(path);
  if (!page.empty()) {
    if (folder.empty() || page.size() >= limit) abort();
    if (page != folder + (chinese ? "cvis_dk.htm" : "vis_dk.htm")) abort();
  } else if (!folder.empty() && folder.size() + (chinese ? 11 : 10) < limit) {
    abort();  // it would have fitted
  }
  return 0;
}
