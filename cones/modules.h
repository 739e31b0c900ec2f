// The four modules of the library, in moduleAt order. Each file defines its
// module's one object, built when the library is loaded.
#pragma once

#include "speaker.h"

enum {
  kDigitalIndex = 0,
  kAnalogIndex = 1,
  kWooferTweeterIndex = 2,
  kGlowIndex = 3,
  kModuleCount = 4,
};

Speaker& digitalSpeaker();
Speaker& analogSpeaker();
Speaker& wooferTweeterSpeaker();
Speaker& glowSpeaker();
