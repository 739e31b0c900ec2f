// Loading a DSP library the way Tunavo does: the export by its plain name,
// the header (version 0x10 only), the modules walked from index 0 until null.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dsp.h"

class DspLibrary {
 public:
  DspLibrary() = default;
  DspLibrary(const DspLibrary&) = delete;
  DspLibrary& operator=(const DspLibrary&) = delete;
  ~DspLibrary() { unload(); }

  // False, with the reason in *error, when the file is no DSP library.
  bool load(const std::string& path, std::string* error);
  void unload();

  HMODULE instance() const { return instance_; }
  const DspHeader* header() const { return header_; }
  const std::vector<DspModule*>& modules() const { return modules_; }

 private:
  HMODULE instance_ = NULL;
  DspHeader* header_ = NULL;
  std::vector<DspModule*> modules_;
};

// True when the file exports the DSP header function (without running any
// of its code beyond loading it).
bool isDspLibrary(const std::string& path);
