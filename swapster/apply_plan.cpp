/*
 * Turns a choice text into a list of copies and carries that list out in phases: check every file,
 * stage every new picture, then keep and replace the targets one by one. The plan functions only
 * build the list; carryOut does the file work, through the Files object it is given. The phases
 * must stay in this order, because an early failure needs little or no undoing, while one in the
 * replacing loop has to undo the targets already done. The ApplyResult that comes out is also what
 * failureMessage words for the user.
 */
#include "apply_plan.h"

#include <cassert>

#include "texture_sets.h"

namespace swapster {

std::vector<FileCopy> planSet(int set) {
  // Compiled out under NDEBUG, so callers must keep the index in range themselves; planApply does
  // so by passing on only what findSet did not report as negative.
  assert(set >= 0 && set < kSetCount && "no such texture set");
  const TextureSet& s = kTextureSets[set];
  return {{s.label, kLabelTarget}, {s.back, kBackTarget}};
}

std::vector<FileCopy> planApply(std::string_view text) {
  const int set = findSet(text);
  return set < 0 ? std::vector<FileCopy>{} : planSet(set);
}

// Both suffixes go after the whole name, so distinct targets get distinct helper files: "a.bmp" is
// staged as "a.bmp.swapster-new".
std::string stagedName(const std::string& target) { return target + ".swapster-new"; }
std::string keptName(const std::string& target) { return target + ".swapster-old"; }

namespace {

ApplyResult failure(Fault fault, const std::string& file, std::uint32_t error = 0) {
  ApplyResult result;
  result.fault = fault;
  result.file = file;
  result.error = error;
  return result;
}

// Replacing targets [0, replaced) has succeeded; wasKept says which of them
// had a previous picture. Puts those back, newest first.
void putBack(const std::vector<FileCopy>& copies, size_t replaced,
             const std::vector<bool>& wasKept, Files& files, ApplyResult& result) {
  // Counting down with an unsigned index: the test compares before the decrement, so replaced == 2
  // visits 1 then 0, and replaced == 0 visits nothing.
  for (size_t i = replaced; i-- > 0;) {
    const std::string& target = copies[i].target;
    if (!wasKept[i]) {
      // There was no picture before; failing to remove the new one loses nothing.
      files.remove(target);
    } else if (files.replace(keptName(target), target) != 0) {
      // The kept copy stays on disk, since it is now what holds the previous picture.
      result.notRestored.push_back(target);
    }
  }
}

}  // namespace

ApplyResult carryOut(const std::vector<FileCopy>& copies, Files& files) {
  // Checked before anything is written, so that the usual faults cost nothing.
  for (const FileCopy& c : copies) {
    if (!files.exists(c.source)) return failure(Fault::SourceMissing, c.source);
  }
  for (const FileCopy& c : copies) {
    if (files.readOnly(c.target)) return failure(Fault::TargetReadOnly, c.target);
  }

  for (size_t i = 0; i < copies.size(); ++i) {
    if (std::uint32_t error = files.copy(copies[i].source, stagedName(copies[i].target))) {
      // Includes copy i itself, which may have left a partial file. No target has been touched
      // yet, so there is nothing to put back.
      for (size_t j = 0; j <= i; ++j) files.remove(stagedName(copies[j].target));
      return failure(Fault::CopyFailed, copies[i].source, error);
    }
  }

  std::vector<bool> wasKept(copies.size(), false);
  ApplyResult result;
  size_t replaced = 0;
  // After a break, `replaced` is both the index of the target that failed and the number of
  // targets before it that hold their new picture; the clean-up below relies on both meanings.
  for (; replaced < copies.size(); ++replaced) {
    const std::string& target = copies[replaced].target;
    if (files.exists(target)) {
      if (std::uint32_t error = files.copy(target, keptName(target))) {
        files.remove(keptName(target));
        result = failure(Fault::KeepFailed, target, error);
        break;
      }
      // Set only once the copy is complete, so putBack never restores from a partial one.
      wasKept[replaced] = true;
    }
    if (std::uint32_t error = files.replace(stagedName(target), target)) {
      if (wasKept[replaced]) files.remove(keptName(target));  // the target itself is unchanged
      result = failure(Fault::ReplaceFailed, target, error);
      break;
    }
  }

  if (!result.ok()) {
    // Staged copies before `replaced` were used up by their replacement. If the second of two
    // targets fails, replaced is 1: staged copy 1 is removed here and target 0 is put back below.
    for (size_t i = replaced; i < copies.size(); ++i) files.remove(stagedName(copies[i].target));
    putBack(copies, replaced, wasKept, files, result);
    return result;
  }
  // Kept copies go only after the last replacement, because a failure at a later target still
  // needs those of the earlier ones.
  for (size_t i = 0; i < copies.size(); ++i) {
    if (wasKept[i]) files.remove(keptName(copies[i].target));
  }
  return result;
}

std::string failureMessage(const ApplyResult& result, std::string_view choice,
                           std::string_view reason, std::string_view folder) {
  const std::string file = "\"" + result.file + "\"";
  const std::string set = "the \"" + std::string(choice) + "\" set";
  // Ends the sentence either way: a full stop without a reason, otherwise a colon and the reason
  // on its own line.
  const std::string because = reason.empty() ? "." : ":\n" + std::string(reason);
  std::string text;
  switch (result.fault) {
    case Fault::None:
      return "";
    case Fault::SourceMissing:
      text = "The picture " + file + " of " + set + " is missing from the folder Swapster was "
             "started in:\n" + std::string(folder);
      break;
    case Fault::TargetReadOnly:
      text = file + " is read-only, so " + set + " was not applied.";
      break;
    case Fault::CopyFailed:
      text = "The picture " + file + " of " + set + " could not be copied" + because;
      break;
    case Fault::KeepFailed:
      text = "A copy of " + file + " could not be kept while " + set + " was applied" + because;
      break;
    case Fault::ReplaceFailed:
      text = file + " could not be replaced by the picture of " + set + because;
      break;
  }
  if (result.notRestored.empty()) {
    text += "\n\nThe add-on's pictures were left as they were.";
  } else {
    for (const std::string& target : result.notRestored) {
      text += "\n\nThe previous picture of \"" + target + "\" could not be put back; it is kept as \"" +
              keptName(target) + "\".";
    }
  }
  return text;
}

}  // namespace swapster
