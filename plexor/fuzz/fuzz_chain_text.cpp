// libFuzzer target: any chain text must parse without a fault, yield only
// safe names, and survive a write and a second read unchanged.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "chain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ChainItem> items = parseChainText(text.c_str());
  for (const ChainItem& item : items) {
    if (!isSafeLibraryFile(item.libraryFile)) abort();
  }
  std::string written = formatChainText(items);
  if (written.size() > kChainTextMax) abort();
  std::vector<ChainItem> again = parseChainText(written.c_str());
  if (formatChainText(again) != written) abort();
  libraryFileOfLine(text);
  return 0;
}
