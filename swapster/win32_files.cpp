#include "win32_files.h"

#include <windows.h>

namespace swapster {

bool Win32Files::exists(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Files::readOnly(const std::string& name) {
  // Asked, not left to the replacement to fail: some file systems (and an
  // administrator's rights) let a read-only file be written over, and a
  // read-only picture is the user's wish that it stay.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::uint32_t Win32Files::copy(const std::string& from, const std::string& to) {
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return GetLastError();
  // The copy takes the source's attributes: a set from a CD would otherwise
  // leave read-only targets that the next Apply refuses.
  const DWORD attributes = GetFileAttributesA(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !SetFileAttributesA(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
    return GetLastError();
  }
  return 0;
}

std::uint32_t Win32Files::replace(const std::string& from, const std::string& to) {
  // Both lie in one folder: a rename, so the target is never half written.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : GetLastError();
}

std::uint32_t Win32Files::remove(const std::string& name) {
  return DeleteFileA(name.c_str()) ? 0 : GetLastError();
}

std::string errorText(std::uint32_t error) {
  char* text = NULL;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
      error, 0, (LPSTR)&text, 0, NULL);
  std::string result = length && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}

std::string currentFolder() {
  char folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string(".");
}

}  // namespace swapster
