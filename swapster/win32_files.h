// The file operations of apply_plan.h on the platform's own files, by bare
// name in the current folder.
#pragma once

#include <string>

#include "apply_plan.h"

namespace swapster {

class Win32Files : public Files {
 public:
  bool exists(const std::string& name) override;
  bool readOnly(const std::string& name) override;
  std::uint32_t copy(const std::string& from, const std::string& to) override;
  std::uint32_t replace(const std::string& from, const std::string& to) override;
  std::uint32_t remove(const std::string& name) override;
};

// The platform's wording of an error code, without the line end; empty
// when it has none.
std::string errorText(std::uint32_t error);

// The current folder, where every name is looked up.
std::string currentFolder();

}  // namespace swapster
