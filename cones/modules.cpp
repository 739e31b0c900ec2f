// cones.dll: the library header and the table of its four modules.
#include "modules.h"

namespace {

VisModule* moduleAt(int32_t index) {
  // Taken as unsigned, so every negative index is past the end too.
  uint32_t i = (uint32_t)index;
  return i < kModuleCount ? speakerAt((int)i).record() : NULL;
}

VisHeader gHeader = {TUNAVO_VIS_VERSION, kConesLibrary, moduleAt};

}  // namespace

Speaker& speakerAt(int index) {
  switch (index) {
    case kAnalogIndex: return analogSpeaker();
    case kWooferTweeterIndex: return wooferTweeterSpeaker();
    case kGlowIndex: return glowSpeaker();
  }
  return digitalSpeaker();
}

Speaker* speakerOf(const VisModule* record) {
  for (int i = 0; i < kModuleCount; ++i) {
    if (record && speakerAt(i).record() == record) return &speakerAt(i);
  }
  return NULL;
}

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
