// The four texture sets swapster knows, and which one a text names. The
// dancing-can add-on always loads the two target pictures; each set is a
// pair of prepared pictures lying beside them. All names are bare file
// names, looked up in the current folder.
#pragma once

#include <string_view>

namespace swapster {

struct TextureSet {
  const char* choice;  // the text in the choice list
  const char* label;   // the picture copied over kLabelTarget
  const char* back;    // the picture copied over kBackTarget
};

constexpr int kSetCount = 4;

// In the order of the choice list. The first is the set the program resets
// the add-on to when it starts.
extern const TextureSet kTextureSets[kSetCount];

// The pictures the add-on loads: the can's label and its back.
constexpr char kLabelTarget[] = "Coke.pcx";
constexpr char kBackTarget[] = "CokeBack.pcx";

// The set whose choice text is exactly `text` (case and spaces included),
// or -1 when there is none.
int findSet(std::string_view text);

}  // namespace swapster
