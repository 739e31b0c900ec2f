// The platform-free part of swapster: which text names which set, the
// copies an Apply makes, carrying them out over a folder kept in memory with
// faults put in on purpose, the messages, and the main window's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apply_plan.h"
#include "main_layout.h"
#include "texture_sets.h"

namespace swapster {

// Both printers stand in swapster itself because argument-dependent lookup, which googletest
// relies on to print values, does not look into the unnamed namespace below.
std::ostream& operator<<(std::ostream& out, const FileCopy& c) {
  return out << c.source << " -> " << c.target;
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x << ", " << b.y << ") " << b.w << " x " << b.h;
}

namespace {

// ---- the choice table and the copies each text gives ----

TEST(TextureSets, ChoiceListOrderAndPictures) {
  // The row count comes from kSetCount, so a set added to the table without a row here leaves null
  // pointers, and the string comparisons for that row fail.
  const char* expected[kSetCount][3] = {
      {"Coca Cola", "CocaCola.pcx", "CocaColaBack.pcx"},
      {"Pepsi", "Pepsi.pcx", "Pepsiback.pcx"},
      {"Duff Beer", "Duff.pcx", "DuffBack.pcx"},
      {"Dr. Pepper", "Drpepper.pcx", "Drpepperback.pcx"},
  };
  for (int i = 0; i < kSetCount; ++i) {
    EXPECT_STREQ(kTextureSets[i].choice, expected[i][0]) << "row " << i;
    EXPECT_STREQ(kTextureSets[i].label, expected[i][1]) << "row " << i;
    EXPECT_STREQ(kTextureSets[i].back, expected[i][2]) << "row " << i;
  }
  EXPECT_STREQ(kLabelTarget, "Coke.pcx");
  EXPECT_STREQ(kBackTarget, "CokeBack.pcx");
}

// An empty list of copies means that the text names no set.
struct PlanCase {
  std::string text;
  std::vector<FileCopy> copies;
};

class ApplyPlanFor : public ::testing::TestWithParam<PlanCase> {};

// Holds three functions to one answer: planApply must give the listed copies, findSet must be
// negative exactly when there are none, and planSet of the found index must give the same plan as
// the text did.
TEST_P(ApplyPlanFor, GivesTheCopies) {
  const PlanCase& c = GetParam();
  EXPECT_EQ(planApply(c.text), c.copies) << "text \"" << c.text << "\"";
  const int set = findSet(c.text);
  EXPECT_EQ(set >= 0, !c.copies.empty()) << "findSet(\"" << c.text << "\") gave " << set;
  if (set >= 0) {
    EXPECT_EQ(planSet(set), c.copies);
  }
}

// The label comes first and the back second. The order is part of the comparison, and the
// carrying-out cases below rely on it when they expect the label to be in place before the back
// fails.
std::vector<FileCopy> copies(const char* label, const char* back) {
  return {{label, "Coke.pcx"}, {back, "CokeBack.pcx"}};
}

// The last text is built with an explicit length of 6, so its closing NUL is part of the string.
// Built from the bare literal it would stop at the NUL and equal "Pepsi", which does name a set.
INSTANTIATE_TEST_SUITE_P(
    Texts, ApplyPlanFor,
    ::testing::Values(
        PlanCase{"Coca Cola", copies("CocaCola.pcx", "CocaColaBack.pcx")},
        PlanCase{"Pepsi", copies("Pepsi.pcx", "Pepsiback.pcx")},
        PlanCase{"Duff Beer", copies("Duff.pcx", "DuffBack.pcx")},
        PlanCase{"Dr. Pepper", copies("Drpepper.pcx", "Drpepperback.pcx")},
        // Near misses: the comparison is exact.
        PlanCase{"pepsi", {}}, PlanCase{"PEPSI", {}}, PlanCase{"Pepsi ", {}}, PlanCase{" Pepsi", {}},
        PlanCase{"coca cola", {}}, PlanCase{"Coca  Cola", {}}, PlanCase{"CocaCola", {}},
        PlanCase{"Dr Pepper", {}}, PlanCase{"Dr. Pepper\n", {}}, PlanCase{"Duff", {}},
        PlanCase{"Duff Beer Duff Beer", {}}, PlanCase{"Coke", {}}, PlanCase{"", {}},
        PlanCase{std::string("Pepsi\0", 6), {}}));

TEST(ApplyPlan, StartUpResetIsTheFirstSet) {
  EXPECT_EQ(planSet(0), copies("CocaCola.pcx", "CocaColaBack.pcx"));
}

// The suffix follows the whole target name, extension included, and the staged name holds no
// separator or drive colon, so a relative target's staged copy stays in the same folder.
TEST(ApplyPlan, StagedAndKeptNamesLieBesideTheTarget) {
  EXPECT_EQ(stagedName("Coke.pcx"), "Coke.pcx.swapster-new");
  EXPECT_EQ(keptName("CokeBack.pcx"), "CokeBack.pcx.swapster-old");
  EXPECT_EQ(stagedName("Coke.pcx").find_first_of("\\/:"), std::string::npos);
}

// ---- carrying out a plan ----

constexpr std::uint32_t kNotFound = 2, kAccessDenied = 5, kSharingViolation = 32;

// A folder in memory that behaves as Windows does where it matters here:
// names compare without case, and a read-only file cannot be written over,
// replaced or deleted. Faults are put in per operation and name.
class Folder : public Files {
 public:
  // Equality covers the read-only flag as well as the content, so comparing two listings also
  // notices a file whose attribute alone has changed.
  struct File {
    std::string content;
    bool readOnly = false;
    friend bool operator==(const File& a, const File& b) {
      return a.content == b.content && a.readOnly == b.readOnly;
    }
  };
  using Listing = std::map<std::string, File>;  // by lower-case name

  // Sets a file up directly: it is not logged, meets no faults and overwrites even a read-only
  // entry. Cases use it to turn an existing picture read-only.
  void put(const std::string& name, const std::string& content, bool readOnly = false) {
    files_[key(name)] = {content, readOnly};
  }
  // Refers to the live map. A caller that wants a snapshot has to copy it, as the CarryOut test
  // does for its "before" state.
  const Listing& listing() const { return files_; }
  std::string content(const std::string& name) const {
    auto f = files_.find(key(name));
    return f == files_.end() ? "(absent)" : f->second.content;
  }
  // Every operation that changed or tried to change a file since the last
  // forgetWrites(), as "op name...".
  const std::vector<std::string>& writes() const { return writes_; }
  // Needed after arranging a case, since removing a picture through remove() is logged just like
  // an operation made by carryOut.
  void forgetWrites() { writes_.clear(); }

  // Makes the given operation on `name` fail with `error` (for copy: either
  // end; for replace: the destination), once the first `after` have passed.
  void fail(const std::string& op, const std::string& name, std::uint32_t error, int after = 0) {
    // The key joins operation and lower-case name, as in "replace coke.pcx". A second call for the
    // same pair overwrites the first, count included.
    faults_[op + " " + key(name)] = {error, after};
  }

  bool exists(const std::string& name) override { return files_.count(key(name)) != 0; }
  bool readOnly(const std::string& name) override {
    auto f = files_.find(key(name));
    return f != files_.end() && f->second.readOnly;
  }
  // The attempt is logged before anything can fail. Injected faults come next, source before
  // target, so they win over a missing source or a read-only target.
  std::uint32_t copy(const std::string& from, const std::string& to) override {
    writes_.push_back("copy " + from + " " + to);
    if (auto e = fault("copy", from)) return e;
    if (auto e = fault("copy", to)) return e;
    auto source = files_.find(key(from));
    if (source == files_.end()) return kNotFound;
    if (readOnly(to)) return kAccessDenied;
    // The new file is writable even when its source is read-only. The ReadOnlySources case depends
    // on this, as it expects both targets to end up without the flag.
    files_[key(to)] = {source->second.content, false};
    return 0;
  }
  // A move that overwrites: the target need not exist, and the source is gone afterwards. Only
  // faults set on the target are looked up, so a fault on a source name has no effect here.
  std::uint32_t replace(const std::string& from, const std::string& to) override {
    writes_.push_back("replace " + from + " " + to);
    if (auto e = fault("replace", to)) return e;
    auto source = files_.find(key(from));
    if (source == files_.end()) return kNotFound;
    if (readOnly(to)) return kAccessDenied;
    // Copied out before the erase, which invalidates the iterator. Unlike copy(), the move carries
    // the read-only flag along.
    File moved = source->second;
    files_.erase(source);
    files_[key(to)] = moved;
    return 0;
  }
  std::uint32_t remove(const std::string& name) override {
    writes_.push_back("remove " + name);
    if (auto e = fault("remove", name)) return e;
    auto f = files_.find(key(name));
    if (f == files_.end()) return kNotFound;
    if (f->second.readOnly) return kAccessDenied;
    files_.erase(f);
    return 0;
  }

 private:
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF, which a plain char above 127 can be.
  static std::string key(std::string name) {
    for (char& c : name) c = (char)std::tolower((unsigned char)c);
    return name;
  }
  // Gives 0 while passes remain, then the error on every later call. With after = 1 the first call
  // sees 1 and passes, the second sees 0 and fails, and the count goes on below zero, so the fault
  // never clears.
  std::uint32_t fault(const std::string& op, const std::string& name) {
    auto f = faults_.find(op + " " + key(name));
    if (f == faults_.end()) return 0;
    return f->second.after-- > 0 ? 0 : f->second.error;
  }
  struct Injected {
    std::uint32_t error;
    int after;
  };
  Listing files_;
  std::map<std::string, Injected> faults_;
  std::vector<std::string> writes_;
};

std::string describe(const Folder::Listing& listing) {
  std::string text;
  for (const auto& [name, file] : listing) {
    text += "  " + name + ": \"" + file.content + "\"" + (file.readOnly ? " (read-only)" : "") + "\n";
  }
  return text;
}

// The add-on's folder: the ten pictures with distinct contents, the targets
// holding the "Duff Beer" set, and a file of its own that must stay as it is.
Folder addOnFolder() {
  Folder folder;
  // Each content names its part and its set, so a target reading "label of Pepsi" shows which
  // source it came from.
  for (const TextureSet& set : kTextureSets) {
    folder.put(set.label, std::string("label of ") + set.choice);
    folder.put(set.back, std::string("back of ") + set.choice);
  }
  folder.put("Coke.pcx", "label of Duff Beer");
  folder.put("CokeBack.pcx", "back of Duff Beer");
  folder.put("readme.nfo", "the add-on's notes");
  return folder;
}

// The name becomes part of the googletest test name, so it must be unique and made of letters,
// digits or underscores.
struct RunCase {
  const char* name;
  std::function<void(Folder&)> arrange;  // faults and changes before Apply
  Fault fault;
  const char* file;  // the file at fault
  std::uint32_t error;
  // The targets afterwards: "set" when the Pepsi set is in, "kept" when they
  // are as they were.
  const char* targets;
};

class CarryOut : public ::testing::TestWithParam<RunCase> {};

// Runs one Pepsi plan against an arranged folder and checks the reported fault, then the whole
// folder, then the names written to.
TEST_P(CarryOut, LeavesAWholeSetAndNamesTheFileAtFault) {
  const RunCase& c = GetParam();
  Folder folder = addOnFolder();
  c.arrange(folder);
  folder.forgetWrites();
  // Taken after arranging, so a picture the case removed counts as absent beforehand and must
  // still be absent when the outcome is "kept".
  const Folder::Listing before = folder.listing();

  const ApplyResult result = carryOut(planApply("Pepsi"), folder);

  EXPECT_EQ(result.fault, c.fault) << "fault " << int(result.fault) << " on \"" << result.file << "\"";
  EXPECT_EQ(result.file, c.file);
  EXPECT_EQ(result.error, c.error);
  // front() is safe to stream because googletest evaluates the message only when the expectation
  // fails, which here means that the list has an entry.
  EXPECT_TRUE(result.notRestored.empty()) << result.notRestored.front();

  // The comparison takes in the whole folder, so a staged or kept copy left behind fails the test,
  // as does a change to a source or to the notes. The keys are lower-case because the listing is
  // stored that way.
  Folder::Listing expected = before;
  if (std::string(c.targets) == "set") {
    expected["coke.pcx"] = {"label of Pepsi", false};
    expected["cokeback.pcx"] = {"back of Pepsi", false};
  }
  EXPECT_EQ(folder.listing(), expected) << "got:\n" << describe(folder.listing())
                                        << "expected:\n" << describe(expected);
  // Only the targets and their own staged and kept copies are ever written.
  const std::set<std::string> ours = {"Coke.pcx", "CokeBack.pcx", stagedName("Coke.pcx"),
                                      stagedName("CokeBack.pcx"), keptName("Coke.pcx"),
                                      keptName("CokeBack.pcx")};
  // The last word of an entry is the file written: "copy Pepsi.pcx Coke.pcx.swapster-new" gives
  // the staged name, and a remove entry gives its only name. This works because none of the names
  // contains a space.
  for (const std::string& write : folder.writes()) {
    const std::string written = write.substr(write.find_last_of(' ') + 1);
    EXPECT_TRUE(ours.count(written)) << "wrote another file: " << write;
  }
}

const auto kNothing = [](Folder&) {};

// Cases found by looking, a missing source or a read-only target, expect error 0; cases where an
// operation fails expect the injected code. A failed staging copy is reported under its source
// name, even when the staged file was the end that failed. A fault on copying "CokeBack.pcx"
// strikes when that picture is being kept, not staged, because the staged name has a key of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Faults, CarryOut,
    ::testing::Values(
        RunCase{"AllThere", kNothing, Fault::None, "", 0, "set"},
        RunCase{"NoTargetsYet",
                [](Folder& f) {
                  // With both targets gone there is nothing to keep, and the run must still
                  // succeed.
                  f.remove("Coke.pcx");
                  f.remove("CokeBack.pcx");
                },
                Fault::None, "", 0, "set"},
        RunCase{"ReadOnlySources",
                [](Folder& f) {
                  // Same contents as before; only the flag changes.
                  f.put("Pepsi.pcx", "label of Pepsi", true);
                  f.put("Pepsiback.pcx", "back of Pepsi", true);
                },
                Fault::None, "", 0, "set"},
        RunCase{"LabelSourceMissing", [](Folder& f) { f.remove("Pepsi.pcx"); },
                Fault::SourceMissing, "Pepsi.pcx", 0, "kept"},
        RunCase{"BackSourceMissing", [](Folder& f) { f.remove("Pepsiback.pcx"); },
                Fault::SourceMissing, "Pepsiback.pcx", 0, "kept"},
        RunCase{"LabelTargetReadOnly", [](Folder& f) { f.put("Coke.pcx", "label of Duff Beer", true); },
                Fault::TargetReadOnly, "Coke.pcx", 0, "kept"},
        RunCase{"BackTargetReadOnly",
                [](Folder& f) { f.put("CokeBack.pcx", "back of Duff Beer", true); },
                Fault::TargetReadOnly, "CokeBack.pcx", 0, "kept"},
        RunCase{"LabelSourceUnreadable", [](Folder& f) { f.fail("copy", "Pepsi.pcx", kAccessDenied); },
                Fault::CopyFailed, "Pepsi.pcx", kAccessDenied, "kept"},
        RunCase{"BackSourceUnreadable",
                [](Folder& f) { f.fail("copy", "Pepsiback.pcx", kSharingViolation); },
                Fault::CopyFailed, "Pepsiback.pcx", kSharingViolation, "kept"},
        RunCase{"StagedBackCannotBeWritten",
                [](Folder& f) { f.fail("copy", stagedName("CokeBack.pcx"), 112); },
                Fault::CopyFailed, "Pepsiback.pcx", 112, "kept"},
        RunCase{"LabelTargetCannotBeKept",
                [](Folder& f) { f.fail("copy", keptName("Coke.pcx"), 112); },
                Fault::KeepFailed, "Coke.pcx", 112, "kept"},
        // The add-on holding its back picture open: the label is already in
        // and must go back.
        RunCase{"BackTargetHeldOpen", [](Folder& f) { f.fail("copy", "CokeBack.pcx", kSharingViolation); },
                Fault::KeepFailed, "CokeBack.pcx", kSharingViolation, "kept"},
        RunCase{"LabelTargetNotReplaced", [](Folder& f) { f.fail("replace", "Coke.pcx", kAccessDenied); },
                Fault::ReplaceFailed, "Coke.pcx", kAccessDenied, "kept"},
        RunCase{"BackTargetNotReplaced",
                [](Folder& f) { f.fail("replace", "CokeBack.pcx", kSharingViolation); },
                Fault::ReplaceFailed, "CokeBack.pcx", kSharingViolation, "kept"},
        RunCase{"BackTargetNotReplacedAndNoLabelBefore",
                [](Folder& f) {
                  // With no earlier label to put back, undoing the first replacement means
                  // deleting the new label. The expected listing therefore has no "coke.pcx" at
                  // all.
                  f.remove("Coke.pcx");
                  f.fail("replace", "CokeBack.pcx", kSharingViolation);
                },
                Fault::ReplaceFailed, "CokeBack.pcx", kSharingViolation, "kept"}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Follows a failed undo. The label goes in, using up its one free pass, the back's replacement
// fails, and the attempt to return the old label then meets the label's own fault.
TEST(CarryOut, PreviousPictureThatCannotGoBackIsKeptBesideIt) {
  Folder folder = addOnFolder();
  folder.fail("replace", "CokeBack.pcx", kSharingViolation);
  // The label's replacement succeeds; putting it back is what fails.
  folder.fail("replace", "Coke.pcx", kSharingViolation, 1);

  const ApplyResult result = carryOut(planApply("Pepsi"), folder);

  EXPECT_EQ(result.fault, Fault::ReplaceFailed);
  EXPECT_EQ(result.file, "CokeBack.pcx");
  // The list gives the target's name, not the name of the kept copy. The assertion ends the test
  // here if the undo took another course, since the contents below would then mean little.
  ASSERT_EQ(result.notRestored, std::vector<std::string>{"Coke.pcx"});
  // Nothing lost: the new label is in, the previous one kept beside it.
  EXPECT_EQ(folder.content("Coke.pcx"), "label of Pepsi");
  // This copy is the only one left of the previous label, so clearing up must spare it. The back
  // was never replaced, so its staged and kept copies must both be gone.
  EXPECT_EQ(folder.content(keptName("Coke.pcx")), "label of Duff Beer");
  EXPECT_EQ(folder.content("CokeBack.pcx"), "back of Duff Beer");
  EXPECT_FALSE(folder.exists(stagedName("CokeBack.pcx")));
  EXPECT_FALSE(folder.exists(keptName("CokeBack.pcx")));
}

// The lower-case text names no set, so the plan is empty and counts as success. No forgetWrites()
// is needed, because filling the folder with put() logs nothing.
TEST(CarryOut, NothingToDoWritesNothing) {
  Folder folder = addOnFolder();
  const ApplyResult result = carryOut(planApply("pepsi"), folder);
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(folder.writes().empty()) << folder.writes().front();
}

// ---- messages ----

struct MessageCase {
  Fault fault;
  const char* file;
  const char* reason;
  std::vector<const char*> mustSay;
};

class FailureMessage : public ::testing::TestWithParam<MessageCase> {};

// The reason is passed in as text, so result.error stays unset. notRestored is empty in each of
// these cases, which is why all of them must say that the pictures were left as they were.
TEST_P(FailureMessage, NamesTheFileAndSaysWhatWasKept) {
  const MessageCase& c = GetParam();
  ApplyResult result;
  result.fault = c.fault;
  result.file = c.file;
  const std::string text = failureMessage(result, "Duff Beer", c.reason, "C:\\Games\\Can");
  for (const char* phrase : c.mustSay) {
    EXPECT_NE(text.find(phrase), std::string::npos) << "no \"" << phrase << "\" in:\n" << text;
  }
  EXPECT_NE(text.find("left as they were"), std::string::npos) << text;
}

// The phrases are fragments, leaving the remaining wording free to change. "copied:\nAccess
// denied." also fixes that the reason starts on its own line after a colon, while the last case
// has no reason and looks for a sentence ending in "set."
INSTANTIATE_TEST_SUITE_P(
    Faults, FailureMessage,
    ::testing::Values(
        MessageCase{Fault::SourceMissing, "Duff.pcx", "", {"\"Duff.pcx\"", "\"Duff Beer\"", "missing", "C:\\Games\\Can"}},
        MessageCase{Fault::TargetReadOnly, "Coke.pcx", "", {"\"Coke.pcx\" is read-only", "\"Duff Beer\""}},
        MessageCase{Fault::CopyFailed, "DuffBack.pcx", "Access denied.", {"\"DuffBack.pcx\"", "copied:\nAccess denied."}},
        MessageCase{Fault::KeepFailed, "CokeBack.pcx", "Disk full.", {"\"CokeBack.pcx\"", "kept", "Disk full."}},
        MessageCase{Fault::ReplaceFailed, "CokeBack.pcx", "", {"\"CokeBack.pcx\" could not be replaced", "set."}}));

// One entry in notRestored changes the ending: the message must give the kept copy's full name so
// the user can find it, and must drop the claim that the pictures were left as they were.
TEST(FailureMessage, SaysWhereAPictureThatCouldNotGoBackIs) {
  ApplyResult result;
  result.fault = Fault::ReplaceFailed;
  result.file = "CokeBack.pcx";
  result.notRestored = {"Coke.pcx"};
  const std::string text = failureMessage(result, "Pepsi", "", "C:\\");
  EXPECT_NE(text.find("kept as \"Coke.pcx.swapster-old\""), std::string::npos) << text;
  EXPECT_EQ(text.find("left as they were"), std::string::npos) << text;
}

// ---- the main window's size, place and layout ----

TEST(MainLayout, TwipsToPixels) {
  struct Case { int twips, dpi, pixels; };
  // 7 and 8 twips lie on either side of half a pixel at 96 dpi: (672 + 720) / 1440 gives 0 and
  // (768 + 720) / 1440 gives 1.
  for (Case c : {Case{4110, 96, 274}, Case{1680, 96, 112}, Case{1110, 96, 74}, Case{1830, 96, 122},
                 Case{15, 96, 1}, Case{7, 96, 0}, Case{8, 96, 1}, Case{1440, 120, 120},
                 Case{1680, 120, 140}, Case{4110, 144, 411}}) {
    EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " dpi";
  }
}

TEST(MainLayout, WindowBoxFollowsTheScreensDotsPerInch) {
  struct Case { int dpiX, dpiY; Box box; };
  // At 120 dpi three of the values fall on a half and round up, such as 1110 twips, 92.5 to 93.
  // The 144 x 96 case would expose the two resolutions being swapped.
  for (Case c : {Case{96, 96, {74, 122, 274, 112}}, Case{120, 120, {93, 153, 343, 140}},
                 Case{144, 96, {111, 122, 411, 112}}}) {
    const Box b = mainWindowBox(c.dpiX, c.dpiY);
    // Box has no equality operator, so the fields are compared as vectors. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{c.box.x, c.box.y, c.box.w, c.box.h}))
        << "at " << c.dpiX << " x " << c.dpiY << " dpi";
  }
}

// Touching edges count as inside, since right() and bottom() are exclusive.
bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

TEST(MainLayout, ControlsFitTheClientAreaWithoutOverlapping) {
  // 268 x 68 is the client area under Wine's metrics at 96 dpi; the others
  // stand for larger captions and fonts.
  struct Case { int w, h, buttonHeight; };
  // The frame and its gap end at 45 and another 3 stay free at the bottom, so heights 68 and 62
  // leave 20 and 14, while 96 leaves 48 and meets the limit of 23.
  for (Case c : {Case{268, 68, 20}, Case{268, 62, 14}, Case{337, 96, 23}}) {
    SCOPED_TRACE(::testing::Message() << "client " << c.w << " x " << c.h);
    const MainLayout l = layoutMain(c.w, c.h);
    const Box client{0, 0, c.w, c.h};
    EXPECT_TRUE(inside(l.frame, client)) << l.frame;
    EXPECT_TRUE(inside(l.choices, l.frame)) << l.choices << " in " << l.frame;
    EXPECT_TRUE(inside(l.apply, client)) << l.apply;
    EXPECT_TRUE(inside(l.quit, client)) << l.quit;
    EXPECT_GE(l.apply.y, l.frame.bottom()) << "Apply " << l.apply << " overlaps the frame " << l.frame;
    // Strictly less, so some space must separate the buttons. At width 268 Apply ends at 128 and
    // Quit starts at 140.
    EXPECT_LT(l.apply.right(), l.quit.x) << "Apply " << l.apply << ", Quit " << l.quit;
    EXPECT_EQ(l.apply.y, l.quit.y);
    EXPECT_EQ(l.apply.w, l.quit.w);
    EXPECT_EQ(l.apply.h, c.buttonHeight);
    // Apply's distance from the frame's left edge must equal Quit's from its right edge; in this
    // layout both are 0.
    EXPECT_EQ(l.apply.x - l.frame.x, l.frame.right() - l.quit.right()) << "not symmetric";
    // The dropped height includes the edit field: 21 + 4 * 16 + 2 = 87, against a bound of 21 + 48
    // = 69.
    EXPECT_GT(l.choicesDrop, l.choices.h + 3 * 16) << "the list cannot show four rows";
  }
}

}  // namespace
}  // namespace swapster
