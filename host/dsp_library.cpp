/*
 * Loads a DSP library, checks its header's version and collects its modules, keeping the library
 * mapped until unload or destruction. The header and module pointers come from the library, so
 * they are valid only that long.
 */
#include "dsp_library.h"

namespace {
// A library that never answers null would make the walk endless.
const int kMaxModules = 256;
}

bool DspLibrary::load(const std::string& path, std::string* error) {
  // Lets one object load again; a failed load therefore also drops the previous library.
  unload();
  instance_ = LoadLibraryA(path.c_str());
  if (!instance_) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto getHeader = (DspGetHeaderFn)(void*)GetProcAddress(instance_, TUNAVO_DSP_EXPORT_NAME);
  if (!getHeader) {
    *error = path + " does not export " TUNAVO_DSP_EXPORT_NAME;
    unload();
    return false;
  }
  header_ = getHeader();
  if (!header_ || header_->version != TUNAVO_DSP_VERSION) {
    *error = path + ": DSP header missing or of another version";
    unload();
    return false;
  }
  for (int index = 0; index < kMaxModules; ++index) {
    DspModule* module = header_->moduleAt(index);
    // A null at index 0 still counts as success, with an empty module list.
    if (!module) break;
    modules_.push_back(module);
  }
  return true;
}

void DspLibrary::unload() {
  modules_.clear();
  header_ = NULL;
  if (instance_) FreeLibrary(instance_);
  instance_ = NULL;
}

bool isDspLibrary(const std::string& path) {
  // Maps the file without running DllMain or loading its imports.
  HMODULE module = LoadLibraryExA(path.c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
  if (!module) return false;
  bool found = GetProcAddress(module, TUNAVO_DSP_EXPORT_NAME) != NULL;
  FreeLibrary(module);
  return found;
}
