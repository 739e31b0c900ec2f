// libFuzzer target: any choice text, any state of the add-on's folder and
// any failing file operation, through applying a texture set. The targets
// must always hold a whole set: the new one when it succeeded, otherwise
// the old one, except a target reported as not put back, whose previous
// picture must then be waiting under its kept name.
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>

#include "apply_plan.h"
#include "texture_sets.h"

using namespace swapster;

namespace {

constexpr std::uint32_t kNotFound = 2, kAccessDenied = 5;

// A folder kept in memory whose copy, replace and remove calls fail when the
// input says so. Names are compared as the platform does, without case.
class FuzzedFolder : public Files {
 public:
  explicit FuzzedFolder(FuzzedDataProvider& in) : in_(in) {}
  struct File {
    std::string content;
    bool readOnly = false;
  };
  std::map<std::string, File> files;
  int writes = 0;

  static std::string key(std::string name) {
    for (char& c : name) c = (char)tolower((unsigned char)c);
    return name;
  }
  const File* find(const std::string& name) const {
    auto f = files.find(key(name));
    return f == files.end() ? nullptr : &f->second;
  }

  bool exists(const std::string& name) override { return find(name) != nullptr; }
  bool readOnly(const std::string& name) override {
    const File* f = find(name);
    return f && f->readOnly;
  }
  std::uint32_t copy(const std::string& from, const std::string& to) override {
    ++writes;
    if (in_.ConsumeBool()) return kAccessDenied;
    const File* source = find(from);
    if (!source) return kNotFound;
    if (readOnly(to)) return kAccessDenied;
    files[key(to)] = {source->content, false};
    return 0;
  }
  std::uint32_t replace(const std::string& from, const std::string& to) override {
    ++writes;
    if (in_.ConsumeBool()) return kAccessDenied;
    auto source = files.find(key(from));
    if (source == files.end()) return kNotFound;
    if (readOnly(to)) return kAccessDenied;
    File moved = source->second;
    files.erase(source);
    files[key(to)] = moved;
    return 0;
  }
  std::uint32_t remove(const std::string& name) override {
    ++writes;
    if (in_.ConsumeBool()) return kAccessDenied;
    auto f = files.find(key(name));
    if (f == files.end()) return kNotFound;
    if (f->second.readOnly) return kAccessDenied;
    files.erase(f);
    return 0;
  }

 private:
  FuzzedDataProvider& in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Mostly a real choice, sometimes any text.
  const int pick = in.ConsumeIntegralInRange(0, kSetCount);
  const std::string text =
      pick < kSetCount ? kTextureSets[pick].choice : in.ConsumeRandomLengthString(24);
  const std::vector<FileCopy> copies = planApply(text);
  const int set = findSet(text);
  if ((set < 0) != copies.empty()) abort();
  if (set >= 0 && text != kTextureSets[set].choice) abort();
  if (copies.empty()) return 0;
  if (copies.size() != 2 || copies[0].target != kLabelTarget || copies[1].target != kBackTarget)
    abort();

  // Each picture, stale staged and kept copies included, may be there or
  // not, read-only or not.
  FuzzedFolder folder(in);
  std::map<std::string, std::string> before;  // target -> content, absent when missing
  for (const FileCopy& c : copies) {
    const std::string names[] = {c.source, c.target, stagedName(c.target), keptName(c.target)};
    for (const std::string& name : names) {
      const uint8_t state = in.ConsumeIntegral<uint8_t>();
      if (state % 4 == 0) continue;
      folder.files[FuzzedFolder::key(name)] = {"was " + name, state % 4 == 3};
    }
    if (const FuzzedFolder::File* t = folder.find(c.target)) before[c.target] = t->content;
  }

  const ApplyResult result = carryOut(copies, folder);
  if (result.fault == Fault::SourceMissing || result.fault == Fault::TargetReadOnly) {
    if (folder.writes != 0) abort();  // refused before touching anything
  }
  for (const FileCopy& c : copies) {
    const FuzzedFolder::File* now = folder.find(c.target);
    const std::string fresh = "was " + c.source;
    auto old = before.find(c.target);
    if (result.ok()) {
      if (!now || now->content != fresh) abort();
      continue;
    }
    bool notRestored = false;
    for (const std::string& t : result.notRestored) notRestored |= t == c.target;
    if (notRestored) {
      const FuzzedFolder::File* kept = folder.find(keptName(c.target));
      if (old == before.end() || !kept || kept->content != old->second) abort();
    } else if (old != before.end()) {
      if (!now || now->content != old->second) abort();
    } else if (now && now->content != fresh) {
      abort();  // a target that was missing may keep the new picture, nothing else
    }
  }
  const std::string message =
      failureMessage(result, text, in.ConsumeRandomLengthString(64), in.ConsumeRandomLengthString(64));
  if (message.empty() != result.ok()) abort();
  if (!result.ok() && message.find("\"" + result.file + "\"") == std::string::npos) abort();
  return 0;
}
