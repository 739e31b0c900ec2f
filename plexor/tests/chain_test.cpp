/*
 * Drives a real Chain with fake modules whose callbacks only write to two global logs, one for
 * module calls and one for released libraries. Setup clears both logs before each test and
 * prepares modules A, B and C plus a host record with words 11, 22 and 33. A test then adds
 * entries, runs chain operations and compares the logs with exact strings, so order, arguments and
 * host words are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain.h"

namespace {

// Every call a fake module receives, as "name:call:value:w1,w2,w3".
std::vector<std::string> gCalls;
std::vector<std::string> gReleased;

std::string words(const DspModule* m) {
  return std::to_string(m->hostWord1) + "," + std::to_string(m->hostWord2) + "," +
         std::to_string(m->hostWord3);
}
// Reads the host words at the moment of the call, so the log shows what the module saw then, even
// if they change later.
void note(DspModule* m, const char* call, uintptr_t value) {
  gCalls.push_back(std::string(m->description) + ":" + call + ":" + std::to_string(value) + ":" +
                   words(m));
}
int32_t fakeReset(DspModule* m) { note(m, "reset", 0); return 0; }
int32_t fakeQuit(DspModule* m) { note(m, "quit", 0); return 0; }
int32_t fakeA(DspModule* m, uintptr_t v) { note(m, "A", v); return 0; }
int32_t fakeB(DspModule* m, uintptr_t v) { note(m, "B", v); return 0; }
int32_t fakeC(DspModule* m, uintptr_t v) { note(m, "C", v); return 0; }
void fakeRelease(void* library) { gReleased.push_back((const char*)library); }

DspModule makeModule(const char* name) {
  DspModule m = {};
  m.description = name;
  m.reset = fakeReset;
  m.quit = fakeQuit;
  m.processA = fakeA;
  m.processB = fakeB;
  m.processC = fakeC;
  return m;
}

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gReleased.clear();
    // All records are created before add() takes their addresses; growing the vector afterwards
    // could move them and leave entries with dangling pointers.
    for (const char* name : {"A", "B", "C"}) modules_.push_back(makeModule(name));
    host_.hostWord1 = 11;
    host_.hostWord2 = 22;
    host_.hostWord3 = 33;
  }
  ChainEntry* add(int i, const char* file, int32_t enabled = 1) {
    auto* e = new ChainEntry;
    e->libraryFile = file;
    e->moduleIndex = i;
    e->enabled = enabled;
    // The file name pointer doubles as the library handle, which lets fakeRelease log it as text;
    // it must outlive the entry, as string literals do.
    e->library = (void*)file;
    e->module = &modules_[i];
    chain_.append(e);
    return e;
  }
  std::string order() {
    std::string s;
    // at() gives null past the last row, which ends the loop.
    for (int i = 0; ChainEntry* e = chain_.at(i); ++i) s += e->module->description;
    return s;
  }
  std::vector<DspModule> modules_;
  DspModule host_ = {};
  // Declared after modules_, so it is destroyed first, while the records its entries point to
  // still exist.
  Chain chain_{fakeRelease};
};

TEST_F(ChainTest, ForwardsInChainOrderWithTheHostWordsAndTheValue) {
  add(0, "a.dll");
  add(1, "b.dll", 0);
  add(2, "c.dll");
  modules_[2].hostWord1 = 999;  // what a module wrote itself is overwritten
  chain_.process(kProcessA, &host_, 7);
  chain_.process(kProcessC, &host_, 8);
  // Changed between calls to show that the words are copied on every call: the B lines carry 23,
  // the earlier ones 22.
  host_.hostWord2 = 23;
  chain_.process(kProcessB, &host_, 9);
  std::vector<std::string> expected = {"A:A:7:11,22,33", "C:A:7:11,22,33", "A:C:8:11,22,33",
                                       "C:C:8:11,22,33", "A:B:9:11,23,33", "C:B:9:11,23,33"};
  EXPECT_EQ(gCalls, expected);
  // A switched-off entry still gets the words refreshed.
  EXPECT_EQ(words(&modules_[1]), "11,23,33");
}

TEST_F(ChainTest, ResetReachesSwitchedOffEntriesToo) {
  add(0, "a.dll", 0);
  add(1, "b.dll");
  chain_.reset(&host_);
  std::vector<std::string> expected = {"A:reset:0:11,22,33", "B:reset:0:11,22,33"};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(ChainTest, MovesLikeTheUpAndDownArrows) {
  add(0, "a.dll");
  add(1, "b.dll");
  add(2, "c.dll");
  EXPECT_TRUE(chain_.swapWithNext(0));  // B up
  EXPECT_EQ(order(), "BAC");
  EXPECT_FALSE(chain_.swapWithNext(2));  // down on the last row
  EXPECT_FALSE(chain_.swapWithNext(-1));
  EXPECT_EQ(order(), "BAC");
  EXPECT_TRUE(chain_.swapWithNext(1));
  EXPECT_EQ(order(), "BCA");
  chain_.process(kProcessA, &host_, 1);
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0][0], 'B');
  EXPECT_EQ(gCalls[2][0], 'A');
}

TEST_F(ChainTest, RemovedEntriesQuitBeforeTheirLibraryIsReleased) {
  add(0, "a.dll");
  add(1, "b.dll");
  EXPECT_EQ(chain_.unlinkAt(5), nullptr);
  ChainEntry* gone = chain_.unlinkAt(0);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(order(), "B");
  chain_.end(gone);
  // The words are still zero because no process or reset call has copied the host's into this
  // module.
  EXPECT_EQ(gCalls, std::vector<std::string>{"A:quit:0:0,0,0"});
  EXPECT_EQ(gReleased, std::vector<std::string>{"a.dll"});
  chain_.process(kProcessA, &host_, 1);
  EXPECT_EQ(gCalls.back(), "B:A:1:11,22,33");
}

TEST_F(ChainTest, SwitchingOnResetsAtOnceSwitchingOffCallsNothing) {
  ChainEntry* e = add(0, "a.dll");
  EXPECT_EQ(chain_.toggle(e), 0);
  EXPECT_TRUE(gCalls.empty());
  chain_.process(kProcessA, &host_, 1);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(chain_.toggle(e), 1);
  // toggle() gets no host record; these words reached the module through the process call above,
  // made while it was switched off.
  EXPECT_EQ(gCalls, std::vector<std::string>{"A:reset:0:11,22,33"});
  e->enabled = 5;  // any non-zero value is on; switching it gives 0
  EXPECT_EQ(chain_.toggle(e), 0);
}

TEST_F(ChainTest, InstanceRuleMatchesFileAndDescriptionExactly) {
  add(0, "a.dll");
  EXPECT_TRUE(chain_.holds("a.dll", "A"));
  EXPECT_FALSE(chain_.holds("A.DLL", "A"));  // same module from another file is allowed
  EXPECT_FALSE(chain_.holds("a.dll", "B"));  // another module of the same file too
  EXPECT_FALSE(chain_.holds("a.dll", nullptr));
}

TEST_F(ChainTest, DetachingGivesTheTextAndEmptiesTheChain) {
  add(0, "a.dll");
  add(2, "c.dll", 0);
  // append() accepts this repeat of file and module; the instance rule is a separate question put
  // to holds().
  add(0, "a.dll");  // two entries of one library each hold a reference
  uint32_t before = chain_.generation();
  std::string text;
  ChainEntry* head = chain_.detachAll(&text);
  // Each item is file, module index and enabled value, so the second entry, module 2 switched off,
  // gives "c.dll,2,0".
  EXPECT_EQ(text, "a.dll,0,1 c.dll,2,0 a.dll,0,1");
  EXPECT_EQ(chain_.count(), 0);
  EXPECT_GT(chain_.generation(), before);
  chain_.endAll(head);
  EXPECT_EQ(gReleased, (std::vector<std::string>{"a.dll", "c.dll", "a.dll"}));
  // Starts non-empty to prove that detaching an empty chain overwrites the string.
  std::string empty = "x";
  chain_.endAll(chain_.detachAll(&empty));
  EXPECT_EQ(empty, "");
}

}  // namespace
