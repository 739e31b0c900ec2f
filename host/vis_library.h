// Loading a visualisation library the way Tunavo does: the export by its
// plain name, the header, and the modules walked from index 0 until null.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "vis.h"

class VisLibrary {
 public:
  VisLibrary() = default;
  VisLibrary(const VisLibrary&) = delete;
  VisLibrary& operator=(const VisLibrary&) = delete;
  ~VisLibrary() { unload(); }

  // False, with the reason in *error, when the file is no visualisation library.
  bool load(const std::string& path, std::string* error);
  void unload();

  HMODULE instance() const { return instance_; }
  const VisHeader* header() const { return header_; }
  const std::vector<VisModule*>& modules() const { return modules_; }
  const std::string& path() const { return path_; }

 private:
  HMODULE instance_ = NULL;
  VisHeader* header_ = NULL;
  std::vector<VisModule*> modules_;
  std::string path_;
};

// True when the file exports the visualisation header function (without
// running any of its code beyond loading it).
bool isVisLibrary(const std::string& path);
