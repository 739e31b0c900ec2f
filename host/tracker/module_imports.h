// What a module's import table names. The validator, the tracker and the
// benchmark all need to know which libraries a plug-in binds to before any of
// its code runs: a DLL that imports ddraw.dll draws full screen, one that
// imports glide2x.dll draws through Glide.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The module's first import descriptor, or null when it has none (or is no
// PE image). The table ends at the descriptor whose Name is 0.
const IMAGE_IMPORT_DESCRIPTOR* importDescriptors(HMODULE module);

// The libraries the module imports from, as its table spells them.
std::vector<std::string> importedLibraries(HMODULE module);

// True when the module imports from `library`; the case of the name does not
// matter, as it does not to the loader.
bool importsLibrary(HMODULE module, const char* library);

// The same for a file on disk. The file is mapped as an image with nothing
// resolved and none of its code run; false when it cannot be mapped.
bool fileImportsLibrary(const std::string& path, const char* library);

// Points one import of a loaded module at a stand-in for the life of the
// object, so that a test can make the platform refuse what it would grant
// here, and puts it back on destruction. Imports by ordinal are not matched.
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* library, const char* function, void* standIn);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  // False when the module imports no such function from that library.
  bool applied() const { return slot_ != nullptr; }

 private:
  void* exchange(void* value);
  void** slot_ = nullptr;
  void* original_ = nullptr;
};
