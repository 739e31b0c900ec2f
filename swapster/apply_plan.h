// Applying a texture set without ever leaving the add-on without its
// pictures. Every new picture is first copied beside its target; only then
// is each target replaced, in one step, by its complete copy, while a copy
// of the previous picture is kept until both targets hold the new set. A
// missing or unreadable source, a read-only target or a failed replacement
// puts back what was there, so the two targets always hold a whole set, and
// the result names the file at fault.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace swapster {

struct FileCopy {
  std::string source, target;
  friend bool operator==(const FileCopy& a, const FileCopy& b) {
    return a.source == b.source && a.target == b.target;
  }
};

// The copies that applying `text` makes, label first, then back; none when
// the text names no set.
std::vector<FileCopy> planApply(std::string_view text);
// The copies of set `set`, 0 to kSetCount - 1 (the start-up reset uses 0).
std::vector<FileCopy> planSet(int set);

// Beside each target while a set is applied, and gone afterwards: where its
// new picture waits, and where its previous picture is kept.
std::string stagedName(const std::string& target);
std::string keptName(const std::string& target);

// File operations on bare names in the current folder. The program hands in
// the platform's own; the tests hand in a folder kept in memory. Operations
// return 0 on success, otherwise the platform's error code.
class Files {
 public:
  virtual ~Files() = default;
  virtual bool exists(const std::string& name) = 0;
  // False for a file that does not exist.
  virtual bool readOnly(const std::string& name) = 0;
  // Copies the whole of `from` to `to`, replacing `to`. The copy is writable
  // even when `from` is read-only, so a set from a read-only medium does
  // not leave read-only targets behind.
  virtual std::uint32_t copy(const std::string& from, const std::string& to) = 0;
  // Puts `from` in the place of `to` in one step, replacing `to`.
  virtual std::uint32_t replace(const std::string& from, const std::string& to) = 0;
  virtual std::uint32_t remove(const std::string& name) = 0;
};

enum class Fault {
  None,           // every target holds its new picture
  SourceMissing,  // `file` is the source
  TargetReadOnly, // `file` is the target
  CopyFailed,     // copying source `file` beside its target failed
  KeepFailed,     // keeping a copy of target `file` failed
  ReplaceFailed,  // replacing target `file` failed
};

struct ApplyResult {
  Fault fault = Fault::None;
  std::string file;         // the file at fault
  std::uint32_t error = 0;  // the platform's error code, for the three failures that have one
  // Targets whose previous picture could not be put back; it is left under
  // keptName(target). Empty unless a second failure followed the first.
  std::vector<std::string> notRestored;
  bool ok() const { return fault == Fault::None; }
};

// Carries out `copies` (distinct targets) through `files`. Nothing is
// touched when a source is missing or a target is read-only.
ApplyResult carryOut(const std::vector<FileCopy>& copies, Files& files);

// The message for a result that is not ok. `choice` is the set's choice
// text, `reason` the platform's wording of result.error (may be empty), and
// `folder` the current folder, in which every name is looked up.
std::string failureMessage(const ApplyResult& result, std::string_view choice,
                           std::string_view reason, std::string_view folder);

}  // namespace swapster
