/*
 * Reads the import table of a module mapped in memory, and can swap one address in it.
 * importDescriptors checks the headers and finds the table; the name queries and ImportPatch all
 * walk it from there. Locations in the table are offsets from the module's base, so each is added
 * to the base before use. An ImportPatch writes into the module again when destroyed, so the
 * module must stay loaded for as long as the patch lives.
 */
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
  // A null table ends the loop at once, so a module without imports gives an empty list.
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
  // The answer is taken before FreeLibrary unmaps the table it is read from.
  bool found = importsLibrary(image, library);
  FreeLibrary(image);
  return found;
}

// The two arrays run in parallel: names[i] says which function, slots[i] holds the address that
// calls go through. The library's name matches in either case, the function's only exactly.
ImportPatch::ImportPatch(HMODULE module, const char* library, const char* function, void* standIn) {
  auto* base = reinterpret_cast<BYTE*>(module);
  for (auto* d = importDescriptors(module); d && d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (size_t i = 0; names[i].u1.AddressOfData; ++i) {
      // An ordinal entry holds a number, not the offset of a name, so following it would read a
      // wrong address.
      if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      slot_ = reinterpret_cast<void**>(&slots[i].u1.Function);
      original_ = exchange(standIn);
      return;
    }
  }
}

ImportPatch::~ImportPatch() {
  if (slot_) exchange(original_);
}

// The slot's page may be read-only, so it is made writable for the swap and then given back its
// former protection.
void* ImportPatch::exchange(void* value) {
  DWORD protection;
  VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
  void* was = *slot_;
  *slot_ = value;
  VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  return was;
}
