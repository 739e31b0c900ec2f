/*
 * Keeps the modules in a singly linked list and runs the host's calls over it in order. The list
 * is walked and changed only under one spin guard, and each structural change also raises the
 * generation count. Entries taken out by unlinkAt() or detachAll() belong to the caller, who
 * passes them to end() or endAll() outside the guard. The guard is not recursive: a module that
 * called back into a locking method during a walk would wait forever.
 */
#include "chain.h"

#include <thread>
#include <vector>

Chain::~Chain() { endAll(detachAll(nullptr)); }

// The acquire exchange pairs with the release store in unlock(), so a new holder sees the links
// the last one wrote.
void Chain::lock() const {
  // A change holds the guard for a few pointer writes and a walk for one
  // block's processing, so spinning is short; yielding after a while keeps a
  // waiter from starving the holder on a machine with few cores.
  for (int spins = 0; chainBusy_.exchange(1, std::memory_order_acquire) != 0; ++spins) {
    if (spins >= 64) std::this_thread::yield();
  }
}

namespace {

void copyHostWords(const DspModule* host, DspModule* module) {
  module->hostWord1 = host->hostWord1;
  module->hostWord2 = host->hostWord2;
  module->hostWord3 = host->hostWord3;
}

}  // namespace

void Chain::process(DspEntry entry, const DspModule* host, uintptr_t value) {
  lock();
  for (ChainEntry* e = head_; e; e = e->next) {
    // Copied before the on/off test, so a switched-off module has current words too when toggle()
    // later calls its reset, which copies none.
    copyHostWords(host, e->module);
    if (!e->enabled.load(std::memory_order_relaxed)) continue;
    DspProcessFn fn = entry == kProcessA   ? e->module->processA
                      : entry == kProcessB ? e->module->processB
                                           : e->module->processC;
    if (fn) fn(e->module, value);
  }
  unlock();
}

void Chain::reset(const DspModule* host) {
  lock();
  for (ChainEntry* e = head_; e; e = e->next) {
    copyHostWords(host, e->module);
    if (e->module->reset) e->module->reset(e->module);
  }
  unlock();
}

int Chain::count() const {
  lock();
  int n = 0;
  for (ChainEntry* e = head_; e; e = e->next) ++n;
  unlock();
  return n;
}

ChainEntry* Chain::at(int row) const {
  lock();
  ChainEntry* e = row < 0 ? nullptr : head_;
  for (int i = 0; e && i < row; ++i) e = e->next;
  unlock();
  return e;
}

void Chain::append(ChainEntry* entry) {
  entry->next = nullptr;
  lock();
  // Walking the links instead of the entries lets an empty chain take the same path: the link
  // written is then head_ itself.
  ChainEntry** tail = &head_;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  generation_.fetch_add(1, std::memory_order_relaxed);
  unlock();
}

ChainEntry* Chain::unlinkAt(int row) {
  if (row < 0) return nullptr;
  lock();
  ChainEntry** link = &head_;
  for (int i = 0; *link && i < row; ++i) link = &(*link)->next;
  ChainEntry* entry = *link;
  if (entry) {
    *link = entry->next;
    entry->next = nullptr;
    generation_.fetch_add(1, std::memory_order_relaxed);
  }
  unlock();
  return entry;
}

bool Chain::swapWithNext(int row) {
  if (row < 0) return false;
  lock();
  ChainEntry** link = &head_;
  for (int i = 0; *link && i < row; ++i) link = &(*link)->next;
  ChainEntry* first = *link;
  bool swapped = first && first->next;
  // With A B C D and row 1, link is A's next: B gets D behind it, C gets B, and A gets C, giving A
  // C B D.
  if (swapped) {
    ChainEntry* second = first->next;
    first->next = second->next;
    second->next = first;
    *link = second;
    generation_.fetch_add(1, std::memory_order_relaxed);
  }
  unlock();
  return swapped;
}

int32_t Chain::toggle(ChainEntry* entry) {
  // Any value other than 0 counts as on, so a restored 5 goes to 0 and then to 1.
  int32_t value = entry->enabled.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  entry->enabled.store(value, std::memory_order_relaxed);
  if (value && entry->module->reset) entry->module->reset(entry->module);
  return value;
}

bool Chain::holds(const char* libraryFile, const char* description) const {
  if (!description) return false;
  lock();
  bool found = false;
  for (ChainEntry* e = head_; e && !found; e = e->next) {
    found = e->libraryFile == libraryFile && e->module->description &&
            std::string(e->module->description) == description;
  }
  unlock();
  return found;
}

ChainEntry* Chain::detachAll(std::string* text) {
  std::vector<ChainItem> items;
  lock();
  ChainEntry* head = head_;
  head_ = nullptr;
  generation_.fetch_add(1, std::memory_order_relaxed);
  unlock();
  // The entries are out of the list by now, so the text is built without making a walk wait.
  if (text) {
    for (ChainEntry* e = head; e; e = e->next)
      items.push_back({e->libraryFile, e->moduleIndex, e->enabled.load()});
    *text = formatChainText(items);
  }
  return head;
}

void Chain::end(ChainEntry* entry) {
  if (!entry) return;
  // The module's code and record lie inside the library, so quit has to run before the release.
  if (entry->module && entry->module->quit) entry->module->quit(entry->module);
  if (entry->library && release_) release_(entry->library);
  delete entry;
}

void Chain::endAll(ChainEntry* head) {
  while (head) {
    // Read first, because end() frees the entry that holds the link.
    ChainEntry* next = head->next;
    end(head);
    head = next;
  }
}
