/*
 * Holds the table of selectable texture sets and finds a set's index by a linear search for its
 * exact choice text.
 */
#include "texture_sets.h"

namespace swapster {

const TextureSet kTextureSets[kSetCount] = {
    {"Coca Cola", "CocaCola.pcx", "CocaColaBack.pcx"},
    {"Pepsi", "Pepsi.pcx", "Pepsiback.pcx"},
    {"Duff Beer", "Duff.pcx", "DuffBack.pcx"},
    {"Dr. Pepper", "Drpepper.pcx", "Drpepperback.pcx"},
};

int findSet(std::string_view text) {
  for (int set = 0; set < kSetCount; ++set) {
    if (text == kTextureSets[set].choice) return set;
  }
  return -1;
}

}  // namespace swapster
