#include "module_imports.h"

const IMAGE_IMPORT_DESCRIPTOR* importDescriptors(HMODULE module) {
  auto* base = reinterpret_cast<const BYTE*>(module);
  if (!base) return nullptr;
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  // A 32-bit program only reads 32-bit images' headers this way, and so on.
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
    return nullptr;
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress || !directory.Size) return nullptr;
  return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
}

std::vector<std::string> importedLibraries(HMODULE module) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const char*>(module);
  for (auto* d = importDescriptors(module); d && d->Name; ++d) names.push_back(base + d->Name);
  return names;
}

bool importsLibrary(HMODULE module, const char* library) {
  for (const std::string& name : importedLibraries(module))
    if (!_stricmp(name.c_str(), library)) return true;
  return false;
}

bool fileImportsLibrary(const std::string& path, const char* library) {
  HMODULE image = LoadLibraryExA(path.c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
  if (!image) return false;
  bool found = importsLibrary(image, library);
  FreeLibrary(image);
  return found;
}
