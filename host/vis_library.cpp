#include "vis_library.h"

namespace {
// A library that never answers null would make the walk endless.
const int kMaxModules = 256;
}

bool VisLibrary::load(const std::string& path, std::string* error) {
  unload();
  // The Glide plug-ins import glide2x.dll, which users put beside them in the
  // plug-in folder: the library's own folder is searched for what it imports.
  instance_ = LoadLibraryExA(path.c_str(), NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!instance_) {
    *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto getHeader = (VisGetHeaderFn)(void*)GetProcAddress(instance_, TUNAVO_VIS_EXPORT_NAME);
  if (!getHeader) {
    *error = path + " does not export " TUNAVO_VIS_EXPORT_NAME;
    unload();
    return false;
  }
  header_ = getHeader();
  if (!header_ || header_->version != TUNAVO_VIS_VERSION) {
    *error = path + ": header missing or of another version";
    unload();
    return false;
  }
  for (int index = 0; index < kMaxModules; ++index) {
    VisModule* module = header_->moduleAt(index);
    if (!module) break;
    modules_.push_back(module);
  }
  path_ = path;
  return true;
}

void VisLibrary::unload() {
  modules_.clear();
  header_ = NULL;
  path_.clear();
  if (instance_) FreeLibrary(instance_);
  instance_ = NULL;
}

bool isVisLibrary(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
  if (!module) return false;
  bool found = GetProcAddress(module, TUNAVO_VIS_EXPORT_NAME) != NULL;
  FreeLibrary(module);
  return found;
}
